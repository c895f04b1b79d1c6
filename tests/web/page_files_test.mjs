// The page's files the build makes: the cut font and the install icons the
// same bytes when made again (another time, time zone and locale), the font
// with exactly the glyphs the program shows under a name its license allows
// and its notices kept, index.html with its script written in and allowed by
// digest, the last step of the page's build (the service worker's version and
// files, files of an earlier build removed), and the page's zip (every file,
// the same bytes when made again).
//
//   node page_files_test.mjs BUILD_DIR SOURCE_DIR PYTHON FONT FONT_LICENSE CMAKE

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, describe, test } from 'node:test';

const [buildDir, sourceDir, python, sourceFont, sourceLicense, cmake] = process.argv.slice(2).map((a) => path.resolve(a));
const pageDir = path.join(buildDir, 'page');
const codePoints = path.join(buildDir, 'web', 'font-code-points.txt');
const scratch = fs.mkdtempSync(path.join(buildDir, 'tests', 'web', 'scratch-files-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));
const { inlineScripts } = await import(path.join(sourceDir, 'inline-scripts.mjs'));

// Another moment, place and language than the build's.
const elsewhere = { ...process.env, TZ: 'Pacific/Kiritimati', LC_ALL: 'C', LANG: 'C', SOURCE_DATE_EPOCH: '86400' };
const run = (command, args, env = elsewhere) => execFileSync(command, args, { encoding: 'utf8', env });

// What fontTools reads in a font: its code points, which have an outline,
// and its names by number.
function readFont(file) {
  const script = `
import json, sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
def drawn(name):
    glyph = font['glyf'][name]
    return glyph.numberOfContours != 0
print(json.dumps({
    'codePoints': sorted(cmap),
    'empty': sorted(cp for cp, name in cmap.items() if not drawn(name)),
    'names': {str(n.nameID): n.toUnicode() for n in font['name'].names if n.platformID == 3},
}))`;
  return JSON.parse(run(python, ['-c', script, file]));
}

describe('the files the build makes', () => {
  test('the font and the icons are the same bytes when made again', () => {
    const again = path.join(scratch, 'again');
    fs.mkdirSync(again);
    run(python, [path.join(sourceDir, 'cut-font.py'), sourceFont, sourceLicense, codePoints,
      path.join(again, 'SweetMono.woff2'), path.join(again, 'SweetMono-LICENSE')]);
    const icons = ['icon-192.png:192:any', 'icon-512.png:512:any', 'icon-maskable-512.png:512:maskable'];
    run(process.execPath, [path.join(sourceDir, 'make-icons.mjs'), again, ...icons]);
    for (const name of fs.readdirSync(again)) {
      assert.ok(fs.readFileSync(path.join(again, name)).equals(fs.readFileSync(path.join(pageDir, name))), `${name} differs`);
    }
    assert.equal(fs.readdirSync(again).length, 2 + icons.length);
  });

  test('the font: every glyph the program shows, renamed, its notices and license kept', () => {
    const wanted = fs.readFileSync(codePoints, 'utf8').split('\n').filter((l) => l !== '').map((l) => parseInt(l, 16));
    // The code page's glyphs: every byte but the three shown as a space.
    assert.equal(wanted.length, 256 - 2);
    for (const cp of [0x263A, 0x2665, 0x2302, 0x00E9, 0x2591, 0x256C, 0x03C0, 0x25A0]) assert.ok(wanted.includes(cp), cp.toString(16));
    const cut = readFont(path.join(pageDir, 'SweetMono.woff2'));
    const source = readFont(sourceFont);
    assert.deepEqual(cut.codePoints, [...wanted].sort((a, b) => a - b), 'exactly the program\'s glyphs');
    assert.deepEqual(cut.empty, [0x20], 'every glyph but the space drawn');
    // A modified font may not carry the names the license reserves; this
    // one does not carry its source family's either.
    for (const id of ['1', '3', '4', '6', '16', '17']) {
      if (cut.names[id] === undefined) continue;
      assert.doesNotMatch(cut.names[id], /bitstream|vera|dejavu/i, `name ${id}: ${cut.names[id]}`);
    }
    assert.equal(cut.names['1'], 'Sweet Mono');
    for (const id of ['0', '13', '14']) assert.equal(cut.names[id], source.names[id], `notice ${id} kept`);
    const license = fs.readFileSync(path.join(pageDir, 'SweetMono-LICENSE'), 'utf8');
    assert.ok(license.endsWith(fs.readFileSync(sourceLicense, 'utf8')), 'the font\'s license in full');
    assert.match(license.split('\n\n')[0], /modified/);
    // The page asks for it by that name.
    assert.match(fs.readFileSync(path.join(pageDir, 'page.css'), 'utf8'), /font-family: "Sweet Mono";\s*src: url\("SweetMono\.woff2"\) format\("woff2"\)/);
  });
});

describe('index.html with its scripts written in', () => {
  const digest = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

  test('the built page: program-code.js in it, allowed by its digest alone', () => {
    const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
    const code = fs.readFileSync(path.join(sourceDir, 'program-code.js'), 'utf8');
    const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    assert.deepEqual(inline, [code]);
    const scripts = html.match(/content="[^"]*script-src ([^;"]*)/)[1];
    assert.equal(scripts, `'self' 'wasm-unsafe-eval' ${digest(code)}`);
    assert.doesNotMatch(html, /data-inline/);
    // Before the style sheets, which a script the parser runs would wait for.
    assert.ok(html.indexOf('<script>') < html.indexOf('<link rel="stylesheet"'));
  });

  test('each named script in its place, every digest in the policy; refused where unsafe or missing', () => {
    const page = (body, policy = "default-src 'none'; script-src 'self'; style-src 'self'") =>
      `<meta http-equiv="Content-Security-Policy" content="${policy}">\n${body}`;
    const files = { 'a.js': 'one();', 'b.js': "two('é');" };
    const read = (name) => {
      if (!(name in files)) throw new Error(`${name}: no such file`);
      return files[name];
    };
    assert.equal(inlineScripts(page('<script data-inline="a.js"></script><p>x</p><script data-inline="b.js"></script>'), read),
      page(`<script>one();</script><p>x</p><script>two('é');</script>`,
        `default-src 'none'; script-src 'self' ${digest('one();')} ${digest("two('é');")}; style-src 'self'`));
    assert.equal(inlineScripts(page('<p>none</p>'), read), page('<p>none</p>'), 'nothing to write in, nothing changed');
    const refused = [
      ['a script that would end its element', { 'c.js': 'x("</script>")' }, page('<script data-inline="c.js"></script>'), /holds/],
      ['a script that would open markup', { 'c.js': 'x("<!--")' }, page('<script data-inline="c.js"></script>'), /holds/],
      ['a script not there', {}, page('<script data-inline="c.js"></script>'), /no such file/],
      ['a page without a policy', {}, '<script data-inline="a.js"></script>', /no Content-Security-Policy/],
      ['a policy without script-src', {}, page('<script data-inline="a.js"></script>', "default-src 'self'"), /no Content-Security-Policy/],
    ];
    for (const [what, more, html, why] of refused) {
      Object.assign(files, more);
      assert.throws(() => inlineScripts(html, read), why, what);
      for (const name of Object.keys(more)) delete files[name];
    }
  });
});

describe('the page\'s last build step', () => {
  // A page folder of two files and one an earlier build left.
  const folder = path.join(scratch, 'page');
  const finish = (files) => {
    run(cmake, [`-DPAGE_DIR=${folder}`, `-DFILES=${files.join(',')}`, '-DVERSION=9.8',
      `-DTEMPLATE=${path.join(sourceDir, 'service-worker.in.js')}`, `-DOUTPUT=${path.join(folder, 'service-worker.js')}`,
      '-P', path.join(sourceDir, 'finish-page.cmake')]);
    const worker = fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8');
    const release = worker.match(/const release = \{ version: '([^']+)', files: \[([^\]]*)\] \};/);
    assert.ok(release, 'the worker is given its release');
    return { version: release[1], files: JSON.parse(`[${release[2]}]`), worker };
  };

  test('the version names the files\' contents; stale files go', () => {
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, 'index.html'), 'one');
    fs.writeFileSync(path.join(folder, 'a.js'), 'two');
    fs.writeFileSync(path.join(folder, 'Old.ttf'), 'left by an earlier build');
    const first = finish(['index.html', 'a.js']);
    assert.match(first.version, /^9\.8-[0-9a-f]{16}$/);
    assert.deepEqual(first.files, ['index.html', 'a.js']);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['a.js', 'index.html', 'service-worker.js']);
    assert.doesNotMatch(first.worker, /@RELEASE@/);
    assert.equal(finish(['index.html', 'a.js']).worker, first.worker, 'the same files, the same worker');
    fs.writeFileSync(path.join(folder, 'a.js'), 'three');
    assert.notEqual(finish(['index.html', 'a.js']).version, first.version, 'a changed file, another version');
    fs.renameSync(path.join(folder, 'a.js'), path.join(folder, 'b.js'));
    fs.writeFileSync(path.join(folder, 'b.js'), 'two');
    assert.notEqual(finish(['index.html', 'b.js']).version, first.version, 'a renamed file, another version');
  });
});

describe('the page\'s zip', () => {
  const bundle = path.join(sourceDir, '..', 'scripts', 'web-bundle');
  const zipIn = (folder, umask, env, page = pageDir) => {
    execFileSync('sh', ['-c', `umask ${umask} && exec "$0" "$@"`, bundle, page, folder],
      { encoding: 'utf8', env: { ...env, SOURCE_DATE_EPOCH: '1700000000' } });
    const [name] = fs.readdirSync(folder);
    return path.join(folder, name);
  };
  const entries = (zip) => run(python, ['-c', 'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', zip])
    .split('\n').filter((l) => l !== '');

  test('every file of the page in one folder, the same bytes when made again', () => {
    const first = zipIn(path.join(scratch, 'zip-1'), '022', process.env);
    const second = zipIn(path.join(scratch, 'zip-2'), '077', elsewhere);
    assert.ok(fs.readFileSync(first).equals(fs.readFileSync(second)), 'the two zips differ');
    const folder = path.basename(first, '.zip');
    assert.match(folder, /^sweethearometer-[0-9.]+-web$/);
    assert.deepEqual(entries(first), fs.readdirSync(pageDir).sort().map((name) => `${folder}/${name}`));
  });

  test('refused when the page\'s files are not those its service worker keeps', () => {
    const page = path.join(scratch, 'page-and-more');
    fs.cpSync(pageDir, page, { recursive: true });
    fs.writeFileSync(path.join(page, 'stray.txt'), 'not the page\'s');
    assert.throws(() => zipIn(path.join(scratch, 'zip-stray'), '022', process.env, page), /not those its service worker lists/);
    fs.rmSync(path.join(page, 'stray.txt'));
    fs.rmSync(path.join(page, 'icon-192.png'));
    assert.throws(() => zipIn(path.join(scratch, 'zip-short'), '022', process.env, page), /not those its service worker lists/);
  });
});
