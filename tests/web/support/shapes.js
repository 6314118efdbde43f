// The screens the page is tried on, as a player holds them: CSS size, device pixel ratio,
// and whether it is a touch device (a phone or tablet emulated with touch events and the
// browser's mobile viewport) or a desktop window.
'use strict';

const SHAPES = {
  phone: { name: 'phone 780x360 @3', width: 780, height: 360, dpr: 3, touch: true },
  phoneUpright: { name: 'phone upright 360x780 @3', width: 360, height: 780, dpr: 3, touch: true },
  phone2: { name: 'phone 732x412 @2', width: 732, height: 412, dpr: 2, touch: true },
  tablet: { name: 'tablet 1024x768 @2', width: 1024, height: 768, dpr: 2, touch: true },
  desktop: { name: 'desktop 960x540 @1', width: 960, height: 540, dpr: 1, touch: false },
  desktopDense: { name: 'desktop 960x540 @2', width: 960, height: 540, dpr: 2, touch: false },
};

// Puts a page into a shape (and a phone's orientation with it).
async function applyShape(page, shape) {
  const upright = shape.height > shape.width;
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: shape.width, height: shape.height, deviceScaleFactor: shape.dpr, mobile: !!shape.touch,
    screenWidth: shape.width, screenHeight: shape.height,
    screenOrientation: { type: upright ? 'portraitPrimary' : 'landscapePrimary', angle: upright ? 0 : 90 },
  });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: !!shape.touch, maxTouchPoints: shape.touch ? 5 : 1 });
}

module.exports = { SHAPES, applyShape };
