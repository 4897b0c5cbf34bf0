// The page as a wallpaper: Lively Wallpaper's livelyPropertyListener and Wallpaper Engine's
// wallpaperPropertyListener turn the programs' properties into settings, applied as the panel
// applies its own. The packages list their properties in window.DRELLOW_WALLPAPER (written by
// wallpaper_package.py from the dialog's form): key, store value, kind and a list's values.
'use strict';

(() => {
  const byKey = new Map((window.DRELLOW_WALLPAPER || []).map((p) => [p.key, p]));
  let pending = null, waiting = 0;
  // The colour list's choice ('other' or #RRGGBB) and the picker's colour that Other stands for.
  let choice = null, other = null;

  const channel = (c) => Math.round(Math.min(1, Math.max(0, Number(c) || 0)) * 255)
    .toString(16).padStart(2, '0');
  // Wallpaper Engine gives a colour as "r g b", each 0 to 1; Lively as #RRGGBB.
  const asHex = (value) => (/^#[0-9a-f]{6}$/i.test(value) ? value
    : '#' + String(value).trim().split(/\s+/).slice(0, 3).map(channel).join(''));

  function take(property, value) {
    const values = pending || (pending = {});
    switch (property.kind) {
      case 'slider': values[property.store] = String(Math.round(Number(value) || 0)); break;
      case 'check': values[property.store] = value === true || value === 'true' || value === 1 ? '1' : '0'; break;
      case 'text': values[property.store] = String(value ?? ''); break;
      case 'choice': {
        // Lively gives the item's index, Wallpaper Engine its value.
        const chosen = typeof value === 'number' ? property.values[value] : String(value);
        if (!property.values.includes(chosen)) return;
        if (property.store === 'FontColour') choice = chosen;
        else values[property.store] = chosen;
        break;
      }
      case 'colour': {
        const picked = asHex(value).toUpperCase();
        // A colour picked after the first one given means Other, as the dialog's picker does.
        if (other !== null && picked !== other) choice = 'other';
        other = picked;
        break;
      }
      default: return;
    }
    const colour = choice === 'other' ? other : choice;
    if (colour) values.FontColour = colourValue(colour);
  }

  function flush() {
    if (!pending) return;
    if (!document.body.dataset.ready) {
      if (!waiting++) addEventListener('drellow-ready', () => { waiting = 0; flush(); }, { once: true });
      return;
    }
    const values = Object.assign({}, settings, pending);
    pending = null;
    apply(values);
  }

  const hideSettings = () => { document.getElementById('settings').hidden = true; };

  // Lively calls once for each property, at the start (perhaps before the page has loaded) and
  // on every change: the calls of a moment are gathered and applied together.
  let gathering = 0;
  window.livelyPropertyListener = (name, value) => {
    hideSettings();
    const property = byKey.get(name);
    if (!property) return;
    take(property, value);
    clearTimeout(gathering);
    gathering = setTimeout(flush, 100);
  };

  // Wallpaper Engine gives every property when the wallpaper loads, then only those changed,
  // each as { value }; its general properties hold the user's frame-rate limit.
  window.wallpaperPropertyListener = {
    applyUserProperties(properties) {
      hideSettings();
      for (const [key, given] of Object.entries(properties || {})) {
        const property = byKey.get(key);
        if (property && given && 'value' in given) take(property, given.value);
      }
      flush();
    },
    applyGeneralProperties(properties) {
      if (properties && typeof properties.fps === 'number') {
        frameGap = properties.fps > 0 ? 1000 / properties.fps : 0;
      }
    },
  };
})();
