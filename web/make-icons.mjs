// The page's install icons, drawn at build time: the favicon's light red
// heart on black, as PNG files of a given size. "any" icons show the heart as
// large as the favicon does; a "maskable" one keeps it inside the circle of
// 40% of the size around the centre, which every launcher's mask leaves
// whole, on a background that fills the square.
//
//   node make-icons.mjs OUT_DIR NAME:SIZE:any|maskable ...
//
// The same arguments give the same bytes: nothing but the arguments goes
// into the files (no time, no text chunk), and the pixels are compressed by
// the zlib node comes with.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const background = [0x00, 0x00, 0x00];
const heart = [0xFF, 0x55, 0x55];
// Each pixel is the mean of samples x samples points: that many shades.
const samples = 4;

// The favicon's heart (favicon.svg, a 16x16 square): two half discs on the
// chords from (1.6, 7.6) to (8, 3.4) and from (8, 3.4) to (14.4, 7.6), and
// below them the tip at (8, 14).
const top = [8, 3.4];
const left = [1.6, 7.6];
const right = [14.4, 7.6];
const tip = [8, 14];
const half = (a, b) => {
  const centre = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  return { a, b, centre, radius: Math.hypot(b[0] - a[0], b[1] - a[1]) / 2 };
};
const lobes = [half(left, top), half(top, right)];
// Which side of the line from a to b the point is on (> 0: to its left, as
// the square's y runs down).
const side = (a, b, p) => (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
const inHeart = (p) => {
  for (const lobe of lobes) {
    if (Math.hypot(p[0] - lobe.centre[0], p[1] - lobe.centre[1]) <= lobe.radius && side(lobe.a, lobe.b, p) <= 0) return true;
  }
  // The quadrilateral left, top, right, tip (clockwise on the screen).
  return side(left, top, p) >= 0 && side(top, right, p) >= 0 && side(right, tip, p) >= 0 && side(tip, left, p) >= 0;
};
// The farthest any point of the heart is from the square's centre, in its
// units: the lobes' far sides, or the tip.
const reach = Math.max(
  ...lobes.map((lobe) => Math.hypot(lobe.centre[0] - 8, lobe.centre[1] - 8) + lobe.radius),
  Math.hypot(tip[0] - 8, tip[1] - 8));

// One icon's pixels, as shade numbers (0 background .. samples² heart).
function draw(size, purpose) {
  // "any": the favicon's proportions. "maskable": the heart scaled about
  // the centre so that all of it lies within 36% of the size from there.
  const scale = purpose === 'maskable' ? (0.36 * 16) / reach : 1;
  const shades = new Uint8Array(size * size);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let covered = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const u = ((x + (sx + 0.5) / samples) / size) * 16;
          const v = ((y + (sy + 0.5) / samples) / size) * 16;
          if (inHeart([8 + (u - 8) / scale, 8 + (v - 8) / scale])) covered++;
        }
      }
      shades[y * size + x] = covered;
    }
  }
  return shades;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xFFFFFFFF;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
};
const chunk = (type, data) => {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
};

// An 8-bit paletted PNG of the shades, the palette running from the
// background to the heart's colour.
function png(size, shades) {
  const levels = samples * samples + 1;
  const palette = Buffer.alloc(levels * 3);
  for (let i = 0; i < levels; i++) {
    for (let k = 0; k < 3; k++) palette[i * 3 + k] = Math.round(background[k] + ((heart[k] - background[k]) * i) / (levels - 1));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a pixel
  header[9] = 3; // paletted
  const rows = Buffer.alloc(size * (size + 1));
  for (let y = 0; y < size; y++) {
    rows[y * (size + 1)] = 0; // no filter
    rows.set(shades.subarray(y * size, (y + 1) * size), y * (size + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    chunk('IHDR', header),
    chunk('PLTE', palette),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9, memLevel: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [outDir, ...icons] = process.argv.slice(2);
if (!outDir || icons.length === 0) {
  console.error('usage: node make-icons.mjs OUT_DIR NAME:SIZE:any|maskable ...');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
for (const icon of icons) {
  const [name, sizeText, purpose] = icon.split(':');
  const size = Number(sizeText);
  if (!name || !Number.isInteger(size) || size < 16 || !['any', 'maskable'].includes(purpose)) {
    console.error(`make-icons: not NAME:SIZE:any|maskable: ${icon}`);
    process.exit(2);
  }
  fs.writeFileSync(path.join(outDir, name), png(size, draw(size, purpose)));
}
