// What the page benchmark installs in the page: timestamps taken where the
// page itself can see them (performance.now(), relative to the start of the
// navigation), so that the round trips of the driving protocol stay out of
// the figures. Each function runs inside the page (page.evaluate or
// evaluateOnNewDocument) and must not use anything from this file's scope.
'use strict';

// Before any of the page's scripts: when the first card is on screen, first
// contentful paint, and every long task.
//
// The first card's time is that of the frame that painted its label, as
// the browser's Element Timing reports it (the label is marked for it as
// soon as the card is in the document, before any frame holds it). Where
// that is not reported, it is when the page's thread is next free after
// the frame that follows the card, which counts too any task the page runs
// first.
function installEarly() {
  const bench = { firstCard: null, fcp: null, longTasks: [] };
  window.__bench = bench;
  // After the frame that follows a change has been painted: a task posted
  // from the frame's animation callback runs once that frame is done.
  window.__benchPainted = () => new Promise((resolve) => {
    requestAnimationFrame(() => {
      const frame = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve({ frame, painted: performance.now() });
      channel.port2.postMessage(0);
    });
  });
  const cards = new MutationObserver(() => {
    const card = document.querySelector('.card');
    if (!card) return;
    cards.disconnect();
    const added = performance.now();
    const label = card.querySelector('.card-label');
    let painted = null;
    let free = null;
    const done = () => {
      if (painted !== null) bench.firstCard = { added, painted, by: 'element timing', free };
      else if (free !== null) bench.firstCard = { added, painted: free, by: 'thread free', free };
    };
    if (label && typeof PerformanceElementTiming !== 'undefined') {
      label.setAttribute('elementtiming', 'first-card');
      new PerformanceObserver((list, observer) => {
        for (const entry of list.getEntries()) {
          if (entry.identifier !== 'first-card') continue;
          painted = entry.renderTime || entry.loadTime;
          observer.disconnect();
          done();
        }
      }).observe({ type: 'element', buffered: true });
      // An element timing that never comes leaves the other figure.
      setTimeout(() => { if (bench.firstCard === null && free !== null) done(); }, 2000);
    }
    window.__benchPainted().then((sample) => {
      free = sample.painted;
      if (!label || typeof PerformanceElementTiming === 'undefined') done();
    });
  });
  cards.observe(document, { childList: true, subtree: true });
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name === 'first-contentful-paint') bench.fcp = entry.startTime;
    }).observe({ type: 'paint', buffered: true });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) bench.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch {
    // An engine without these entry types leaves the figures empty.
  }
}

// One keystroke in a search box: from the key event, through the box's own
// input handler (the list filtered and rendered), to the next frame and to
// that frame painted. Resolves once; the listeners go with it.
function armKeystroke(selector) {
  const box = document.querySelector(selector);
  window.__benchSample = new Promise((resolve) => {
    let key = null;
    window.addEventListener('keydown', (event) => { key = event.timeStamp; }, { capture: true, once: true });
    // Registered after the page's own listener, so it runs once the list is updated.
    box.addEventListener('input', () => {
      const updated = performance.now();
      window.__benchPainted().then(({ frame, painted }) => resolve({ event: key, updated, frame, painted }));
    }, { once: true });
  });
}

// One change of a control followed by the preview: from the control's event
// (`type`: 'input' for the slider, 'keydown' for a pick in the gallery), to
// the preview root's custom property `property` written and the computed
// style of `target` (inside the preview) different, and to that frame
// painted.
function armPreview(type, property, target, styleName) {
  const root = document.querySelector('#preview');
  const node = root.querySelector(target);
  const before = getComputedStyle(node)[styleName];
  const beforeProperty = root.style.getPropertyValue(property);
  window.__benchSample = new Promise((resolve, reject) => {
    let event = null;
    const mark = (e) => { event = e.timeStamp; window.removeEventListener(type, mark, true); };
    window.addEventListener(type, mark, true);
    const watch = new MutationObserver(() => {
      if (root.style.getPropertyValue(property) === beforeProperty) return;
      watch.disconnect();
      const after = getComputedStyle(node)[styleName];
      const styled = performance.now();
      if (after === before) {
        reject(new Error(`${property} changed but ${target}'s ${styleName} stayed ${before}`));
        return;
      }
      window.__benchPainted().then(({ painted }) => resolve({ event, styled, painted, before, after }));
    });
    watch.observe(root, { attributes: true, attributeFilter: ['style'] });
  });
}

module.exports = { installEarly, armKeystroke, armPreview };
