// What the document page takes; the font page has a mode.js of its own.
window.zozuruUploadMode = {
  accept: '.epub,.pdf',
  hint: '选择 EPUB 或 PDF 文件上传到书架，传输时请保持应用的传书页面打开。'
};
