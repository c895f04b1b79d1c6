// What every engine's driver shares: a function of the tests turned into a
// script the page runs, and waiting inside the page for a condition.

// The expression that calls `fn` (a function or its source) with `args`
// (values JSON carries) in the page; the drivers await what it gives.
export function callExpression(fn, args) {
  return `(${String(fn)}).apply(null, ${JSON.stringify(args)})`;
}

// In the page: checks `check(...args)` now and at each animation frame until
// it holds (its value) or `timeout` ms pass (an error naming the condition).
function pollInPage(check, args, timeout) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const step = () => {
      let value;
      try {
        value = check(...args);
      } catch (error) {
        reject(error);
        return;
      }
      if (value) resolve(value);
      else if (performance.now() - start > timeout) reject(new Error(`not seen within ${timeout} ms: ${String(check)}`));
      else requestAnimationFrame(step);
    };
    step();
  });
}

// A waitForFunction(check, { timeout }, ...args) for a driver's page whose
// evaluate takes a function's source.
export function waitInPage(page, check, { timeout = 15000 } = {}, ...args) {
  return page.evaluate(`() => (${String(pollInPage)})(${String(check)}, ${JSON.stringify(args)}, ${timeout})`);
}

// The named keys the tests press, as the W3C WebDriver key codes.
export const webDriverKeys = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004', Delete: '\uE017',
  Insert: '\uE016', Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Control: '\uE009', Shift: '\uE008', Alt: '\uE00A',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xE031 + i)])),
};
