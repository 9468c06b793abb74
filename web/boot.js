// Asks for the document as soon as the page starts: index.html loads this
// small classic script (not a module) with `async`, so it runs the moment it
// has arrived, while the page's script (app.js, made from main.js and the
// modules it imports) is still on its way. main.js hands this answer to the
// API as the first read; a failed request is that read's failure.
window.dialsmithFirstConfig = fetch('/api/config', {
  method: 'GET', credentials: 'same-origin', headers: { Accept: 'application/json' }, cache: 'no-store',
});
// Its failure is handled where the answer is read.
window.dialsmithFirstConfig.catch(() => {});
