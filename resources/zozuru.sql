-- The library's schema. The build turns this file into the package database "zozuru.sqlite";
-- at every start the app compares each table's CREATE text with the local file's and rebuilds
-- a table whose text differs, carrying its rows over by the columns both versions have.
-- So: change a table's text only to change the table, and give every added column a default
-- or let it allow NULL. Indexes travel with their table. The build stamp below is filled in
-- by the build; set clear_page_break to 1 when a build's layout changes make the stored
-- paginations wrong.

CREATE TABLE global_config (id INTEGER PRIMARY KEY, build_version TEXT, clear_page_break INTEGER DEFAULT 0);

CREATE TABLE chapterinfo (id INTEGER PRIMARY KEY, book_id INTEGER DEFAULT 0, document_id INTEGER DEFAULT 0, playorder INTEGER DEFAULT 0, itemref TEXT, spine_path TEXT, length INTEGER DEFAULT -1, offset_in_book INTEGER DEFAULT -1, paras_count INTEGER DEFAULT -1);
CREATE INDEX chapterinfo_book ON chapterinfo (book_id, playorder);
CREATE INDEX chapterinfo_document ON chapterinfo (document_id, playorder);

CREATE TABLE pagesinfo (id INTEGER PRIMARY KEY, book_id INTEGER DEFAULT 0, document_id INTEGER DEFAULT 0, chapter_itemref TEXT, chapter_order INTEGER DEFAULT 0, read_style INTEGER DEFAULT 0, pages_total INTEGER DEFAULT 0, pages_info BLOB, anchors_info BLOB);
CREATE INDEX pagesinfo_chapter ON pagesinfo (book_id, read_style, chapter_itemref);
CREATE INDEX pagesinfo_document ON pagesinfo (document_id);

CREATE TABLE docbind (id INTEGER PRIMARY KEY, doc_id INTEGER, user_pin TEXT, server_id INTEGER, bind INTEGER DEFAULT 0, book_id INTEGER DEFAULT 0, bind_book_title TEXT, bind_book_author TEXT, bind_book_cover TEXT, uploaded INTEGER DEFAULT 0, deleted INTEGER DEFAULT 0, sync_del INTEGER DEFAULT 0);
CREATE INDEX docbind_document ON docbind (doc_id, user_pin);
CREATE INDEX docbind_server ON docbind (server_id);

CREATE TABLE document (id INTEGER PRIMARY KEY, file_path TEXT, book_name TEXT, author_name TEXT, cover_path TEXT, opf_md5 TEXT, adddt REAL, deleted INTEGER DEFAULT 0);
CREATE INDEX document_path ON document (file_path);
CREATE INDEX document_md5 ON document (opf_md5);

CREATE TABLE ebook (book_id INTEGER, user_pin TEXT, order_id TEXT, title TEXT, author TEXT, cover_url TEXT, large_cover_url TEXT, book_format INTEGER DEFAULT 0, book_source INTEGER DEFAULT 0, gift_message TEXT, sentor TEXT, size REAL DEFAULT 0, book_url TEXT, readcard_no TEXT, open_error_code INTEGER DEFAULT 0, need_update INTEGER DEFAULT 0, PRIMARY KEY (book_id, user_pin));
CREATE INDEX ebook_user ON ebook (user_pin);

CREATE TABLE ebooknote (id INTEGER PRIMARY KEY, server_id INTEGER DEFAULT -1, book_id INTEGER DEFAULT 0, document_id INTEGER DEFAULT 0, author_pin TEXT, author_id INTEGER DEFAULT 0, chapter_id INTEGER DEFAULT 0, chapter_itemref TEXT, navi_title TEXT, start_para_idx INTEGER DEFAULT 0, start_offset_in_para INTEGER DEFAULT 0, end_para_idx INTEGER DEFAULT 0, end_offset_in_para INTEGER DEFAULT 0, digest TEXT, pdf_page INTEGER DEFAULT 0, pdf_xoffset REAL DEFAULT 0, pdf_yoffset REAL DEFAULT 0, content TEXT, create_dt REAL, isshared INTEGER DEFAULT 0, deleted INTEGER DEFAULT 0, modified INTEGER DEFAULT 0);
CREATE INDEX ebooknote_book ON ebooknote (book_id, author_pin);
CREATE INDEX ebooknote_document ON ebooknote (document_id, author_pin);
CREATE INDEX ebooknote_book_author ON ebooknote (book_id, author_id);
CREATE INDEX ebooknote_server ON ebooknote (server_id);

CREATE TABLE notesync (id INTEGER PRIMARY KEY, user_pin TEXT, book_id INTEGER DEFAULT 0, doc_id INTEGER DEFAULT 0, target_user TEXT, target_user_id INTEGER DEFAULT 0, target_user_nickname TEXT, target_user_avatar TEXT, last_update_dt REAL DEFAULT 0);
CREATE INDEX notesync_book ON notesync (user_pin, book_id);
CREATE INDEX notesync_document ON notesync (user_pin, doc_id);

CREATE TABLE ebookprogress (id INTEGER PRIMARY KEY, book_id INTEGER DEFAULT 0, document_id INTEGER DEFAULT 0, user_pin TEXT, total_percent REAL DEFAULT 0, chapter_idx INTEGER DEFAULT 0, chapter_itemref TEXT, para_idx INTEGER DEFAULT 0, offset_in_para INTEGER DEFAULT 0, pdf_page INTEGER DEFAULT 0, pdf_zoom REAL, pdf_x_percent REAL, pdf_y_percent REAL, update_time REAL DEFAULT 0, is_private INTEGER DEFAULT 0, open_online_notes INTEGER DEFAULT 0);
CREATE INDEX ebookprogress_book ON ebookprogress (book_id, user_pin);
CREATE INDEX ebookprogress_document ON ebookprogress (document_id, user_pin);
CREATE INDEX ebookprogress_recent ON ebookprogress (user_pin, update_time);

CREATE TABLE eelocal (id INTEGER PRIMARY KEY, book_id INTEGER DEFAULT 0, document_id INTEGER, is_unzipped INTEGER DEFAULT 0, epub_base_path TEXT, cover_img_path TEXT, css_path TEXT, pdf_crop TEXT, update_dt TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE INDEX eelocal_book ON eelocal (book_id);
CREATE INDEX eelocal_document ON eelocal (document_id);

CREATE TABLE readstats (id INTEGER PRIMARY KEY, user_pin TEXT, book_id INTEGER DEFAULT 0, document_id INTEGER DEFAULT 0, start_dt REAL, end_dt REAL, length REAL DEFAULT 0, start_chapter TEXT, end_chapter TEXT, start_para_idx INTEGER DEFAULT 0, end_para_idx INTEGER DEFAULT 0, start_page INTEGER DEFAULT 0, end_page INTEGER DEFAULT 0, sync INTEGER DEFAULT 0);
CREATE INDEX readstats_user ON readstats (user_pin, sync);

CREATE TABLE bookmark (id INTEGER PRIMARY KEY, user_pin TEXT, book_id INTEGER DEFAULT 0, docid INTEGER DEFAULT 0, chapter_itemref TEXT DEFAULT '', chapter_title TEXT, para_index INTEGER DEFAULT 0, offset_in_para INTEGER DEFAULT 0, digest TEXT, server_id INTEGER DEFAULT 0, playorder INTEGER DEFAULT 0, pdf_page INTEGER DEFAULT 0, updated_at REAL, deleted INTEGER DEFAULT 0);
CREATE INDEX bookmark_book ON bookmark (book_id, user_pin);
CREATE INDEX bookmark_document ON bookmark (docid, user_pin);
CREATE INDEX bookmark_server ON bookmark (server_id);

CREATE TABLE bookshelf (id INTEGER PRIMARY KEY, seq REAL DEFAULT 0, item_type INTEGER DEFAULT 0, item_id INTEGER DEFAULT 0, user_pin TEXT, dirid INTEGER, access_time REAL, display_name TEXT);
CREATE INDEX bookshelf_item ON bookshelf (user_pin, item_type, item_id);
CREATE INDEX bookshelf_dir ON bookshelf (dirid);

CREATE TABLE shelfdir (id INTEGER PRIMARY KEY, dirname TEXT, create_dt REAL, user_pin TEXT);

CREATE TABLE readcard (readcard_no TEXT, is_expired INTEGER DEFAULT 0, validity_dt TEXT, user_pin TEXT, readCard_type INTEGER, PRIMARY KEY (readcard_no, user_pin, readCard_type));

CREATE TABLE searchhistory (user_pin TEXT, key TEXT, search_date REAL, PRIMARY KEY (user_pin, key));

CREATE TABLE bookmarksync (id INTEGER PRIMARY KEY, user_pin TEXT, book_id INTEGER DEFAULT 0, docid INTEGER DEFAULT 0, sync_version REAL);
CREATE INDEX bookmarksync_book ON bookmarksync (user_pin, book_id);
CREATE INDEX bookmarksync_document ON bookmarksync (user_pin, docid);

CREATE TABLE pushmessage (id INTEGER PRIMARY KEY, user_pin TEXT, payload TEXT, received_dt REAL, is_read INTEGER DEFAULT 0);

CREATE TABLE buyed_iap (book_id TEXT PRIMARY KEY, transaction_id TEXT, transaction_dt REAL);

CREATE TABLE fonts (id INTEGER PRIMARY KEY, file_path TEXT, display_name TEXT, family_name TEXT, deleted INTEGER DEFAULT 0);

CREATE TABLE book_gift_message (id INTEGER PRIMARY KEY, book_id INTEGER DEFAULT 0, from_user_name TEXT, to_user_pin TEXT, message TEXT);
CREATE INDEX book_gift_message_book ON book_gift_message (book_id, to_user_pin);

INSERT INTO global_config (id, build_version, clear_page_break) VALUES (1, '@ZOZURU_BUILD_STAMP@', 1);
