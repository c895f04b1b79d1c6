// Every key down the page sees (its key, Ctrl, whether the browser made it)
// in window.seenKeys; the browser's own action is stopped for the keys that
// have one, so the page stays as it is while the keys are typed.
'use strict';

window.seenKeys = [];
const typed = document.getElementById('typed');
typed.addEventListener('keydown', (event) => {
  if (['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) return;
  window.seenKeys.push({ key: event.key, ctrl: event.ctrlKey, trusted: event.isTrusted });
  if (event.ctrlKey || /^F\d+$/.test(event.key) || event.key === 'Escape') event.preventDefault();
});
typed.focus();
