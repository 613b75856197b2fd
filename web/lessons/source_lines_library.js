// emscripten's JS library for the lessons' modules: AddressSanitizer names a
// WebAssembly frame by the file and line of the project's source that the
// module's line table (Module.sourceLines, written by source_lines.py from
// the module's DWARF) gives for its address, as a native report does, and
// the module by its script's name, not its code as a data: URL.
mergeInto(LibraryManager.library, {
  // Replaces emscripten's own, which without a source map reads no more
  // than the JavaScript frames' file and line.
  $convertPCtoSourceLocation__deps: ["$UNWIND_CACHE"],
  $convertPCtoSourceLocation: function (pc) {
    var table = Module["sourceLines"];
    if (!(pc & 0x80000000)) {
      if (!table) return null;
      // The last row at or before the address: [address, file, line,
      // column] each, sorted by address; file -1 outside the project.
      var rows = table.rows, low = 0, high = rows.length / 4 - 1;
      if (high < 0 || rows[0] > pc) return null;
      while (low < high) {
        var middle = (low + high + 1) >> 1;
        if (rows[middle * 4] <= pc) low = middle; else high = middle - 1;
      }
      var file = rows[low * 4 + 1];
      return file < 0 ? null : {file: table.files[file],
        line: rows[low * 4 + 2], column: rows[low * 4 + 3]};
    }
    // A JavaScript frame, as emscripten reads it: "at f (file:line:column)"
    // in V8, "f@file:line:column" elsewhere.
    var frame = UNWIND_CACHE[pc];
    var match = frame && (/\((.*):(\d+):(\d+)\)$/.exec(frame) ||
                          /@(.*):(\d+):(\d+)/.exec(frame));
    return match ? {file: match[1], line: match[2], column: match[3]} : null;
  },
  emscripten_get_module_name: function (buffer, length) {
    return stringToUTF8("{{{ TARGET_BASENAME }}}.js", buffer, length);
  },
});
