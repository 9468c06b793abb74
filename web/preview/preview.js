// A terminal preview drawn with the file's colours, font and window settings.
// `show(doc)` takes each new document; `live(id, value)` a value the user is
// setting, before its write lands.
export function createPreview(root) {
  return {
    show() {},
    live() {},
    root,
  };
}
