// What the font page takes; everything else comes from the document page's front end.
window.zozuruUploadMode = {
  accept: '.ttf,.otf',
  hint: '选择 TTF 或 OTF 字体文件上传到阅读器，传输时请保持应用的传书页面打开。'
};
