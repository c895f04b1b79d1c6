// Writes the page's index.html from its source with each
// <script data-inline="NAME"></script> replaced by NAME's text (a file beside
// the source) in a script element of its own, and the SHA-256 digest of that
// text added to the Content-Security-Policy's script-src, which then allows
// those scripts and no other inline one. A script written into the page runs
// as the parser reaches it: it needs no request and waits for none.
//
//   node inline-scripts.mjs SOURCE_HTML OUTPUT_HTML
//
// Stops the build, changing nothing, when the page has no policy with a
// script-src, when a named file is missing, or when a script's text could
// end its element early or be read as markup.

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

export function inlineScripts(html, readScript) {
  const digests = [];
  const out = html.replace(/<script data-inline="([A-Za-z0-9_.-]+)"><\/script>/g, (_, name) => {
    const text = readScript(name);
    if (/<\/script|<!--|<script/i.test(text)) {
      throw new Error(`${name}: its text holds "</script", "<script" or "<!--", which end or open markup in a page`);
    }
    digests.push(`'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`);
    return `<script>${text}</script>`;
  });
  if (digests.length === 0) return out;
  const policy = /(<meta http-equiv="Content-Security-Policy" content="[^"]*script-src [^;"]*)/;
  if (!policy.test(out)) throw new Error('the page has no Content-Security-Policy with a script-src');
  return out.replace(policy, (directive) => `${directive} ${digests.join(' ')}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [source, output] = process.argv.slice(2);
  if (!source || !output) {
    console.error('usage: node inline-scripts.mjs SOURCE_HTML OUTPUT_HTML');
    process.exit(2);
  }
  try {
    const html = inlineScripts(fs.readFileSync(source, 'utf8'),
      (name) => fs.readFileSync(path.join(path.dirname(source), name), 'utf8'));
    fs.writeFileSync(`${output}.new`, html);
    fs.renameSync(`${output}.new`, output);
  } catch (error) {
    console.error(`inline-scripts: ${error.message}`);
    process.exit(1);
  }
}
