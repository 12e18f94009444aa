// The browser side of the Wi-Fi upload page: lists the app's files ("/files"), uploads one in
// the form field "newfile" while polling "/progress/<name>", and deletes with "_method".
(function () {
  'use strict';
  var form = document.getElementById('upload');
  var input = document.getElementById('newfile');
  var progress = document.getElementById('progress');
  var fill = progress.querySelector('.fill');
  var label = progress.querySelector('.label');
  var message = document.getElementById('message');
  var rows = document.querySelector('#files tbody');
  // mode.js of the page's front end says what it takes: books, or fonts.
  var mode = window.zozuruUploadMode;
  var accepted = mode.accept.split(',');
  input.accept = mode.accept;
  document.getElementById('hint').textContent = mode.hint;

  function filePath(name) { return '/files/' + encodeURIComponent(name); }

  function sizeText(bytes) {
    var size = Number(bytes);
    if (size >= 1048576) { return (size / 1048576).toFixed(2) + ' MB'; }
    if (size >= 1024) { return (size / 1024).toFixed(1) + ' KB'; }
    return size + ' B';
  }

  function say(text) { message.textContent = text; }

  function showProgress(uploaded, total) {
    var fraction = total > 0 ? uploaded / total : 0;
    progress.hidden = false;
    fill.style.width = (fraction * 100).toFixed(2) + '%';
    label.textContent = (fraction * 100).toFixed(2) + '%';
  }

  function loadFiles() {
    fetch('/files', { cache: 'no-store' })
      .then(function (reply) { return reply.ok ? reply.json() : []; })
      .then(function (files) {
        rows.textContent = '';
        files.forEach(function (file) {
          var row = rows.insertRow();
          var link = document.createElement('a');
          link.href = filePath(file.name);
          link.textContent = file.name;
          link.download = file.name;
          row.insertCell().appendChild(link);
          var size = row.insertCell();
          size.className = 'size';
          size.textContent = sizeText(file.filesize);
          var remove = document.createElement('button');
          remove.className = 'link';
          remove.textContent = '删除';
          remove.addEventListener('click', function () { deleteFile(file.name); });
          row.insertCell().appendChild(remove);
        });
      })
      .catch(function () { say('无法连接到应用，请确认传书页面仍然打开。'); });
  }

  function deleteFile(name) {
    if (!window.confirm('删除 ' + name + '？')) { return; }
    fetch(filePath(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: '_method=delete'
    }).then(loadFiles, loadFiles);
  }

  function accepts(name) {
    var lower = name.toLowerCase();
    return accepted.some(function (extension) { return lower.endsWith(extension); });
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var file = input.files[0];
    if (!file) { return; }
    if (!accepts(file.name)) {
      say('只能上传 ' + accepted.join('、') + ' 文件。');
      return;
    }
    var body = new FormData();
    body.append('newfile', file, file.name);
    var request = new XMLHttpRequest();
    var poll = window.setInterval(function () {
      fetch('/progress/' + encodeURIComponent(file.name), { cache: 'no-store' })
        .then(function (reply) { return reply.ok ? reply.json() : null; })
        .then(function (state) {
          if (state) { showProgress(Number(state.uploaded), Number(state.total)); }
        })
        .catch(function () {});
    }, 1000);
    request.upload.addEventListener('progress', function (step) {
      if (step.lengthComputable) { showProgress(step.loaded, step.total); }
    });
    request.addEventListener('loadend', function () {
      window.clearInterval(poll);
      progress.hidden = true;
      var done = request.status >= 200 && request.status < 400;
      say(done ? '已上传 ' + file.name
               : request.status === 415 ? '不支持这种文件。'
               : request.status === 413 ? '设备空间不足。'
               : '上传失败，请重试。');
      form.reset();
      loadFiles();
    });
    request.open('POST', '/files');
    say('正在上传 ' + file.name + '…');
    showProgress(0, file.size);
    request.send(body);
  });

  loadFiles();
}());
