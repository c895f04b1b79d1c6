// A W3C WebDriver client over HTTP: just the commands the WebKit driver uses.

// Commands to the driver at `base` (http://127.0.0.1:PORT); a driver's error
// becomes an Error with its message.
export function webDriver(base) {
  return async function command(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let answer = null;
    try {
      answer = JSON.parse(text);
    } catch {
      throw new Error(`${method} ${path}: HTTP ${response.status}: ${text.slice(0, 200)}`);
    }
    if (!response.ok || (answer.value && answer.value.error)) {
      const { error, message } = answer.value || {};
      throw new Error(`${method} ${path}: ${error || response.status}: ${message || text.slice(0, 200)}`);
    }
    return answer.value;
  };
}

// Waits until the driver at `base` answers /status as ready, or `child`
// (the driver's process) ends, or `timeout` ms pass.
export async function waitUntilReady(base, child, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`the WebDriver server ended before it was ready:\n${child.output()}`);
    }
    try {
      const response = await fetch(`${base}/status`);
      const answer = await response.json();
      if (answer.value && answer.value.ready) return;
    } catch { /* not listening yet */ }
    if (Date.now() - start > timeout) throw new Error(`the WebDriver server at ${base} is not ready:\n${child.output()}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
