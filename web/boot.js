// Asks for the document as soon as the page is parsed, while the other
// modules are still on their way: index.html loads this module on its own,
// before main.js, and main.js hands its answer to the API as the first read.
// A failed request is the first read's failure, nothing more.
export const firstConfig = fetch('/api/config', {
  method: 'GET', credentials: 'same-origin', headers: { Accept: 'application/json' }, cache: 'no-store',
});
// Its failure is handled where the answer is read.
firstConfig.catch(() => {});
