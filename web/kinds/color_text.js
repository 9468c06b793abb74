// Colour arithmetic of the colour picker (plain code: no DOM).

export function clamp01(n) { return Math.min(1, Math.max(0, n)); }

export function hexToRgb(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(hex || '');
  return m ? { r: parseInt(m[1], 16), g: parseInt(m[2], 16), b: parseInt(m[3], 16) } : { r: 0, g: 0, b: 0 };
}

function byteHex(n) { return Math.round(n).toString(16).padStart(2, '0'); }

export function rgbToHex({ r, g, b }) { return '#' + byteHex(r) + byteHex(g) + byteHex(b); }

function rgbToHsl({ r, g, b }) {
  const rf = r / 255, gf = g / 255, bf = b / 255;
  const max = Math.max(rf, gf, bf), min = Math.min(rf, gf, bf);
  const l = (max + min) / 2;
  let h = 0, s = 0;
  if (max !== min) {
    const d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max === rf) h = (gf - bf) / d + (gf < bf ? 6 : 0);
    else if (max === gf) h = (bf - rf) / d + 2;
    else h = (rf - gf) / d + 4;
    h *= 60;
  }
  return { h: Math.round(h) % 360, s: Math.round(s * 100), l: Math.round(l * 100) };
}

function alphaText(a) { return String(Number(a.toFixed(2))); }

// The text of a colour in the picker's own format; a hex colour keeps its
// upper or lower case and carries an alpha byte only when it has alpha.
export function colorText(format, rgb, a, withAlpha, previous) {
  switch (format) {
    case 'rgb': return 'rgb(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ')';
    case 'rgba': return 'rgba(' + rgb.r + ', ' + rgb.g + ', ' + rgb.b + ', ' + alphaText(a) + ')';
    case 'hsl': { const c = rgbToHsl(rgb); return 'hsl(' + c.h + ', ' + c.s + '%, ' + c.l + '%)'; }
    case 'hsla': { const c = rgbToHsl(rgb); return 'hsla(' + c.h + ', ' + c.s + '%, ' + c.l + '%, ' + alphaText(a) + ')'; }
    default: {
      let hex = rgbToHex(rgb);
      if (withAlpha && (a < 1 || /^#[0-9a-f]{8}$/i.test(previous))) hex += byteHex(a * 255);
      return /[A-F]/.test(previous) && !/[a-f]/.test(previous) ? hex.toUpperCase() : hex;
    }
  }
}
