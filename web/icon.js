// The home-screen icon, drawn here at build time: a highway running to the horizon under a
// dusk sky, five lanes with their dashes, and the player's car on it. Drawn at any size
// (each pixel averaged from 4x4 samples) and written as an RGBA PNG.
'use strict';
const zlib = require('node:zlib');

const SKY_TOP = [22, 36, 84], SKY_LOW = [250, 160, 90], GRASS = [46, 122, 74];
const ROAD = [58, 61, 70], EDGE = [246, 200, 60], DASH = [240, 240, 240];
const CAR = [232, 52, 52], GLASS = [40, 48, 70], WHEEL = [20, 20, 24];

function mix(a, b, t) { return [0, 1, 2].map((i) => a[i] + (b[i] - a[i]) * t); }

// The colour at (u, v) in [0, 1)^2, v down; `safe` shrinks the drawing into the centre
// (a maskable icon's corners may be cut away by the launcher).
function colourAt(u, v, safe) {
  const s = safe ? 0.8 : 1.0;
  const x = (u - 0.5) / s + 0.5, y = (v - 0.5) / s + 0.5;
  const horizon = 0.42;
  if (y < horizon) return mix(SKY_TOP, SKY_LOW, Math.max(0, y / horizon) ** 1.5);
  // The road narrows to a point on the horizon: its half width grows with the depth.
  const depth = (y - horizon) / (1 - horizon);
  const half = 0.04 + 0.56 * depth, cx = x - 0.5;
  // The car: a body, a windscreen and two wheels, low in the picture.
  const carX = cx / 0.17, carY = (y - 0.8) / 0.1;
  if (Math.abs(carX) < 1 && Math.abs(carY) < 1) {
    if (carY > 0.55 && Math.abs(carX) > 0.55) return WHEEL;
    if (carY < -0.15 && Math.abs(carX) < 0.72 && carY > -0.85) return GLASS;
    return CAR;
  }
  if (Math.abs(cx) > half) return GRASS;
  if (Math.abs(cx) > half * 0.93) return EDGE;
  // Lane dashes at two fifths either side of the middle, stepping with the depth.
  const lane = Math.abs(Math.abs(cx) / half - 0.4);
  const dashOn = Math.floor(Math.log(depth + 0.02) * 9) % 2 === 0;
  if (lane < 0.035 && dashOn) return DASH;
  return ROAD;
}

function draw(size, { safe = false } = {}) {
  const rgba = Buffer.alloc(size * size * 4);
  const n = 4;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0;
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const c = colourAt((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, safe);
          r += c[0]; g += c[1]; b += c[2];
        }
      }
      const i = (py * size + px) * 4;
      rgba[i] = Math.round(r / (n * n));
      rgba[i + 1] = Math.round(g / (n * n));
      rgba[i + 2] = Math.round(b / (n * n));
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

// --- PNG -----------------------------------------------------------------------------------
const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(width, height, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;   // bits per channel
  header[9] = 6;   // RGBA
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The icon as a PNG file's bytes.
function iconPng(size, options) { return png(size, size, draw(size, options)); }

module.exports = { iconPng };
