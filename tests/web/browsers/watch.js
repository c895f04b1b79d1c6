// The page's problems, for a browser whose driver reports none: script
// errors, unhandled rejections, files that failed to load, policy
// violations and console errors, in window.sweetProblems.
'use strict';

(() => {
  const problems = [];
  window.sweetProblems = problems;
  window.addEventListener('error', (event) => {
    const from = event.target;
    if (from && from !== window) problems.push(`could not load: ${from.src || from.href || from.tagName}`);
    else problems.push(`page error: ${event.message}`);
  }, true);
  window.addEventListener('unhandledrejection', (event) => problems.push(`page error: ${event.reason}`));
  document.addEventListener('securitypolicyviolation', (event) =>
    problems.push(`policy: ${event.violatedDirective} blocks ${event.blockedURI}`), true);
  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    problems.push(`console: ${args.map(String).join(' ')}`);
    consoleError(...args);
  };
})();
