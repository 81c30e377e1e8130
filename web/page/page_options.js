// The page's settings: read from its address, each named as the address writes it; those the
// page does not know said at once, and the values checked by the program's own table of
// settings as soon as the program has loaded (page.js asks it), before the click. The options
// panel changes the settings a viewer would change and writes them back into the address, so
// that a link reproduces the showing.
'use strict';

// The address's settings and the machine's settings they stand for.
const addressSettings = {
  time: 'MODE13_TIME', start_phase: 'MODE13_START_PHASE', aspect: 'MODE13_ASPECT',
  sound: 'MODE13_SOUND', refresh: 'MODE13_REFRESH', disc: 'MODE13_DISC', input: 'MODE13_INPUT',
  cd_version: 'MODE13_CD_VERSION', cd_drives: 'MODE13_CD_DRIVES', fault: 'MODE13_FAULT',
  debug: 'MODE13_DEBUG', look: 'MODE13_LOOK',
};
// A page is a window, with the real clock as a window has. The machine opens a window where a
// display is named; in a browser the page is the display.
const pageOwnSettings = {MODE13_VIDEO: 'window', MODE13_CLOCK: 'real', DISPLAY: 'page'};

const options = {
  address: new URLSearchParams(location.search),
  refusal: '',   // the program's refusal of the settings, in the address's words; '' for none

  // The address's values of the settings the page knows (the last, where one is given twice).
  known() {
    const values = {};
    for (const [name, value] of options.address) if (name in addressSettings) values[name] = value;
    return values;
  },
  unknown() { return [...new Set([...options.address.keys()].filter((name) => !(name in addressSettings)))]; },

  // "NAME=value" lines for the program, as its environment would hold them.
  lines() {
    const lines = Object.entries(pageOwnSettings).map(([name, value]) => `${name}=${value}`);
    for (const [name, value] of Object.entries(options.known())) lines.push(`${addressSettings[name]}=${value}`);
    return lines.join('\n');
  },
  soundOn() {
    const sound = options.known().sound;
    return sound === undefined || !['off', '0', 'no', 'false'].includes(sound);
  },
  squarePixels() { return options.known().aspect === 'square'; },

  // What the page can refuse before asking the program: a value that no line could carry.
  ownRefusal() {
    for (const [name, value] of Object.entries(options.known()))
      if (/[\u0000-\u001f\u007f]/.test(value)) return `${name} holds a control character`;
    return '';
  },

  // The program's words with its settings named as the address names them.
  inAddressWords(message) {
    return message.replace(/^mode13: /, '').replace(/\bMODE13_([A-Z0-9_]+)/g, (all, name) => {
      const short = name.toLowerCase();
      return short in addressSettings ? short : all;
    });
  },

  // The notices about the address, for the overlay: the unknown names, and a refusal.
  notices() {
    const said = [];
    const unknown = options.unknown();
    if (unknown.length) {
      const hints = unknown.map((name) => {
        const near = Object.keys(addressSettings).find((known) => known === name.toLowerCase().replace(/-/g, '_'));
        return near ? `${name} (did you mean ${near}?)` : name;
      });
      said.push(`Not a setting of this page, left out: ${hints.join(', ')}. ` +
                `The page knows ${Object.keys(addressSettings).join(', ')}.`);
    }
    if (options.refusal) said.push(`${options.refusal}. Change it below or in the address.`);
    return said;
  },

  // A setting changed: into the address (an empty value removes it), without reloading.
  set(name, value) {
    options.address.delete(name);
    if (value !== '') options.address.set(name, value);
    const query = options.address.toString();
    history.replaceState(null, '', location.pathname + (query ? '?' + query : '') + location.hash);
  },
  // The setting that the refusal names, taken out of the address.
  dropRefused() {
    const named = Object.keys(addressSettings).find((name) => options.refusal.startsWith(name + '='));
    if (named) options.set(named, '');
    return named !== undefined;
  },

  // The panel shows the address's values; a change writes the address and has it checked again.
  fillPanel() {
    const values = options.known();
    for (const field of document.querySelectorAll('#options [data-setting]')) {
      const value = values[field.dataset.setting];
      if (field.type === 'checkbox') field.checked = value === undefined || !['off', '0', 'no', 'false'].includes(value);
      else field.value = value === undefined ? '' : value;
    }
  },
  watchPanel(changed) {
    const phases = document.querySelector('#options [data-setting="start_phase"]');
    for (let phase = 1; phase <= 34; ++phase) phases.add(new Option(String(phase), String(phase)));
    for (const field of document.querySelectorAll('#options [data-setting]')) {
      field.addEventListener('change', () => {
        const value = field.type === 'checkbox' ? (field.checked ? '' : 'off') : field.value.trim();
        options.set(field.dataset.setting, value);
        changed();
      });
    }
  },
};
