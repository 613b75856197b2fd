// One file's editor: CodeMirror 6 with its C++ language, its text box
// named by the file's path; Clang's diagnostics marked at their lines and
// columns; the cursor moved to one of them.
import { cpp } from "@codemirror/lang-cpp";
import { setDiagnostics } from "@codemirror/lint";
import { EditorView, basicSetup } from "codemirror";

// An editor of `text` in `parent`, its text box named `path`; `changed()`
// is told of each edit.
export function fileEditor(parent, path, text, changed) {
  const view = new EditorView({
    doc: text,
    parent,
    extensions: [
      basicSetup,
      cpp(),
      // Its text box named by its path, and a tab stop that axe-core sees.
      EditorView.contentAttributes.of({ "aria-label": path, tabindex: "0" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) changed();
      }),
    ],
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    setText(next) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: next } });
    },
    // Where LINE:COLUMN (from 1) is in the text, kept within it.
    at(line, column) {
      const { doc } = view.state;
      const found = doc.line(Math.min(Math.max(line, 1), doc.lines));
      return Math.min(found.from + Math.max(column, 1) - 1, found.to);
    },
    // Clang's diagnostics of this file marked ({line, column, level, message}).
    mark(found) {
      view.dispatch(setDiagnostics(view.state, found.map((diagnostic) => {
        const from = this.at(diagnostic.line, diagnostic.column);
        const end = view.state.doc.lineAt(from).to;
        return { from, to: Math.max(from + 1 <= end ? from + 1 : from, from),
          severity: diagnostic.level === "note" ? "info" : diagnostic.level,
          message: diagnostic.message };
      })));
    },
    // The cursor at LINE:COLUMN, in view, the editor focused.
    goTo(line, column) {
      const at = this.at(line, column);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    },
  };
}
