// Undo, redo and revert-all of this page's writes, kept by the server for the
// session. `show(doc)` takes each new document.
export function createHistory({ root }) {
  return {
    show() {},
    root,
  };
}
