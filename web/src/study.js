// The study on the page: "Apri studio..." (a file, or one dropped on the page), "Salva studio" (a download),
// "Titolo e note...", and the study in the address as #studio= (its file compressed with deflate-raw, in base64url).
// The file's bytes are read and written by the engine's one reader and writer; the page keeps the study it opened
// whole, and its parts write over it only what they show, so that the rest survives a save byte for byte.

/// Starts the study's controls. `page` gives what the study needs of the rest of the page:
///   engine, caption (the main window's), showFault(message), download(name, blob),
///   loaded(changedFields, fromLink) after a study is shown, and parts: each { load(study), save(study) }, where
///   load shows its keys of a study and save writes what it shows into a study, leaving the rest.
/// Returns { open(file), openLink(code), save(), link(), capture(), changed(), edited(), name(), opens(), addPart(part) }.
export function StartStudy(page) {
  var engine = page.engine;
  var $ = function (id) { return document.getElementById(id); };
  var parts = page.parts.slice();
  var base = engine.studyDefault(); // the study opened, or the default one: what no part shows is kept from it
  var title = "", notes = "";
  var name = "";          // the open study's name, empty while none is open
  var savedBytes = null;  // the bytes of the file the study came from or went to

  function clone(study) { return JSON.parse(JSON.stringify(study)); }
  function capture() {
    var study = clone(base);
    study.title = title;
    study.notes = notes;
    parts.forEach(function (part) { part.save(study); });
    return study;
  }
  function changed() {
    if (!name) return title !== "" || notes !== "";
    return engine.studyWrite(capture()) !== savedBytes;
  }
  var titleQueued = false;
  function showTitle() {
    titleQueued = false;
    var text = engine.studyWindowTitle(page.caption, name, name ? changed() : false);
    document.title = text;
    $("Form1-title").textContent = text;
  }
  // Every edit may change the " *": the title follows on the next frame, once, however many edits came.
  function edited() {
    if (!name || titleQueued) return;
    titleQueued = true;
    requestAnimationFrame(showTitle);
  }

  function show(study, shownName, fromLink) {
    var before = JSON.stringify(page.texts());
    base = study;
    title = study.title;
    notes = study.notes;
    parts.forEach(function (part) { part.load(study); });
    name = shownName;
    savedBytes = engine.studyWrite(capture());
    showTitle();
    page.loaded(JSON.stringify(page.texts()) !== before, fromLink);
  }

  // A file is read only up to one byte past the largest study, so that the engine refuses it for its size.
  var opens = 0; // files whose opening has ended, opened or refused
  function open(file) {
    // Unsaved changes are lost only once the user says so, as the main window asks before opening another study.
    if (changed() && !window.confirm(name
      ? "Lo studio " + name + " è stato modificato. Aprire " + file.name + " perdendo le modifiche?"
      : "Il titolo e le note scritti non sono stati salvati in uno studio. Aprire " + file.name + " perdendo le modifiche?")) {
      ++opens;
      return Promise.resolve(false);
    }
    var max = engine.studyMaxBytes();
    var blob = file.size > max ? file.slice(0, max + 1) : file;
    return blob.arrayBuffer().then(function (buffer) {
      var r = engine.studyRead(new Uint8Array(buffer));
      ++opens;
      if (!r.ok) {
        page.showFault(engine.studyOpenRefusal(file.name, r.message));
        return false;
      }
      show(r.study, engine.studyNameOfFile(file.name), false);
      return true;
    });
  }

  function save() {
    var study = capture();
    var bytes = engine.studyWrite(study);
    var fileName = engine.studyFileName(study.title);
    page.download(fileName, new Blob([bytes], { type: "application/x-rlcstudio" }));
    name = engine.studyNameOfFile(fileName);
    savedBytes = bytes;
    showTitle();
    return { fileName: fileName, bytes: bytes };
  }

  // The address: the file's bytes compressed (deflate-raw) in base64url, without padding.
  function toBase64Url(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64Url(code) {
    if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) return null;
    var text = atob(code.replace(/-/g, "+").replace(/_/g, "/"));
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  // Runs `bytes` through a compression or decompression stream and returns what comes out, stopping once more than
  // `limit` bytes have.
  function streamed(bytes, transform, limit) {
    var writer = transform.writable.getWriter();
    // A fault of the input shows on the reading side too: the writer's own rejections are only noted.
    writer.write(bytes).catch(function () {});
    writer.close().catch(function () {});
    var reader = transform.readable.getReader();
    var chunks = [], size = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done || size > limit) {
          if (!step.done) reader.cancel().catch(function () {});
          var whole = new Uint8Array(size), at = 0;
          chunks.forEach(function (c) { whole.set(c, at); at += c.length; });
          return whole;
        }
        chunks.push(step.value);
        size += step.value.length;
        return next();
      });
    }
    return next();
  }
  function linkBase() { return location.href.split("#")[0]; }
  // Returns { link, length, fits }: the address that opens the study, and whether it is short enough to travel.
  function link() {
    var bytes = new TextEncoder().encode(engine.studyWrite(capture()));
    return streamed(bytes, new CompressionStream("deflate-raw"), Infinity).then(function (packed) {
      var address = linkBase() + "#studio=" + toBase64Url(packed);
      return { link: address, length: address.length, fits: address.length <= engine.studyLinkMaxLength() };
    });
  }
  // Opens the study of a #studio= address; returns null, or why it cannot be opened (and nothing is changed).
  function openLink(code) {
    var refusal = function (reason) { return engine.studyOpenRefusal("dell'indirizzo", reason); };
    var packed = null;
    try { packed = fromBase64Url(code); } catch (error) { packed = null; }
    if (!packed) return Promise.resolve(refusal("il testo dopo «#studio=» non è base64url"));
    // Inflated only up to one byte past the largest study, which the engine then refuses for its size.
    return streamed(packed, new DecompressionStream("deflate-raw"), engine.studyMaxBytes()).then(function (bytes) {
      var r = engine.studyRead(bytes);
      if (!r.ok) return refusal(r.message);
      show(r.study, engine.studyNameOfFile(engine.studyFileName(r.study.title)), true);
      return null;
    }, function () {
      return refusal("il collegamento è tagliato o danneggiato");
    });
  }

  // "Titolo e note...": a small dialog, as the main window's.
  var dialog = $("study-notes");
  $("study-title-notes").addEventListener("click", function () {
    $("study-title").value = title;
    $("study-notes-text").value = notes;
    dialog.showModal();
    $("study-title").focus();
  });
  $("study-notes-cancel").addEventListener("click", function () { dialog.close(); });
  $("study-notes-form").addEventListener("submit", function (e) {
    e.preventDefault();
    title = $("study-title").value;
    notes = $("study-notes-text").value;
    dialog.close();
    if (name) showTitle();
  });

  // "Apri studio...": the hidden file input, shown as a button; a file dropped anywhere on the page opens too.
  var input = $("study-file");
  $("study-open").addEventListener("click", function () { input.click(); });
  input.addEventListener("change", function () {
    var file = input.files && input.files[0];
    if (file) open(file).then(function () { input.value = ""; });
  });
  function carriesFiles(e) { return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, "Files") >= 0; }
  document.addEventListener("dragover", function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
    document.body.classList.add("study-drop");
  });
  document.addEventListener("dragleave", function (e) {
    if (e.relatedTarget === null) document.body.classList.remove("study-drop");
  });
  document.addEventListener("drop", function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    document.body.classList.remove("study-drop");
    if (e.dataTransfer.files.length > 0) open(e.dataTransfer.files[0]);
  });

  $("study-save").addEventListener("click", save);
  // The main window's shortcuts, Ctrl+O and Ctrl+S, in place of the browser's own open and save.
  document.addEventListener("keydown", function (e) {
    var key = e.key.toLowerCase();
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || (key !== "o" && key !== "s")) return;
    if (dialog.open) return;
    e.preventDefault();
    if (key === "o") input.click(); else save();
  });
  $("study-link-save").addEventListener("click", save);

  // "Copia collegamento allo studio": the address in a line under the buttons, copied where the browser lets the page
  // write the clipboard; one too long is not offered, the file is.
  $("study-link").addEventListener("click", function () {
    link().then(function (r) {
      $("study-link-line").hidden = !r.fits;
      $("study-link-long").hidden = r.fits;
      if (!r.fits) {
        $("study-link-long-text").textContent = "Lo studio non sta in un collegamento (" + r.length +
          " caratteri, al massimo " + engine.studyLinkMaxLength() + "): salvalo come file e passa il file.";
        return;
      }
      $("study-link-address").value = r.link;
      $("study-link-status").textContent = "Collegamento allo studio:";
      var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(r.link)
        : Promise.reject(new Error("no clipboard"));
      copied.then(function () {
        $("study-link-status").textContent = "Collegamento allo studio copiato negli appunti:";
      }, function () {
        $("study-link-address").select();
      });
    });
  });

  // The page starts on the default study, so that its boxes know the texts they showed.
  parts.forEach(function (part) { part.load(base); });

  window.addEventListener("beforeunload", function (e) {
    if (changed()) e.preventDefault();
  });

  return {
    open: open,
    openLink: openLink,
    save: save,
    link: link,
    capture: capture,
    changed: changed,
    edited: edited,
    name: function () { return name; },
    opens: function () { return opens; },
    addPart: function (part) { parts.push(part); part.load(capture()); }
  };
}

/// A part of the study held by text boxes: each key of `keys` (a key of the study's `section`) in its box of `ids`.
/// A box shows the study's text, or the box's own default where the study has none; it writes its text back only once
/// it differs from what it showed, so that a study opened and saved keeps its empty texts.
export function TextBoxesPart(section, keys, boxes) {
  var shown = keys.map(function () { return ""; });
  return {
    load: function (study) {
      keys.forEach(function (key, k) {
        var text = study[section][key];
        boxes[k].value = text !== "" ? text : boxes[k].defaultValue;
        shown[k] = boxes[k].value;
      });
    },
    save: function (study) {
      keys.forEach(function (key, k) {
        if (boxes[k].value !== shown[k]) study[section][key] = boxes[k].value;
      });
    }
  };
}
