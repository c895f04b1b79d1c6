// What browsers send while a name is typed without a desktop keyboard, as
// data: each sequence is the events a browser fires on the terminal's typing
// area, in order, from the browsers' documented behaviour (Chrome on Android
// with Gboard, Safari on iOS, an emoji picker, a desktop input method), the
// text the name then shows and the exact bytes the program gets.
//
// A step is one of
//   ['keydown', key, keyCode]  ['keyup', key, keyCode]  ['keypress', key, keyCode]
//   ['compositionstart'] ['compositionupdate', data] ['compositionend', data]
//   ['edit', inputType, data, replaced]   beforeinput, the edit the browser
//       makes to the area unless that was cancelled, then input; `replaced`
//       is the word an insertReplacementText replaces.
//   ['blur'] ['focus']   the area loses the focus (another app, a click
//       elsewhere) or gets it back, as the browser does it.
// A keydown whose default action the page cancels cancels its keypress and
// edits until its keyup, as in a browser.

const unidentified = ['Unidentified', 229];

// Gboard composing a word: each letter a 229 keydown and the whole word so far as the composition.
function gboardComposing(word, { start = true } = {}) {
  const steps = start ? [['compositionstart']] : [];
  const letters = [...word];
  for (let i = 1; i <= letters.length; i++) {
    const sofar = letters.slice(0, i).join('');
    steps.push(['keydown', ...unidentified], ['compositionupdate', sofar],
      ['edit', 'insertCompositionText', sofar], ['keyup', ...unidentified]);
  }
  return steps;
}
const gboardCommit = (word) => [['compositionend', word]];
const gboardKey = (inputType, data = null) => [['keydown', ...unidentified], ['edit', inputType, data], ['keyup', ...unidentified]];

// Safari on iOS (and any desktop browser): a key with its text.
function keysWithText(text) {
  const steps = [];
  for (const ch of text) {
    const code = ch.toUpperCase().charCodeAt(0);
    steps.push(['keydown', ch, code], ['keypress', ch, ch.charCodeAt(0)], ['edit', 'insertText', ch], ['keyup', ch, code]);
  }
  return steps;
}
const key = (name, code) => [['keydown', name, code], ['keyup', name, code]];

export const sequences = [
  {
    name: 'Gboard composes the word, Enter as a key with keyCode 13',
    steps: [...gboardComposing('Alice'), ...gboardCommit('Alice'), ...key('Enter', 13)],
    shows: 'Alice', enter: true, bytes: 'Alice\r',
  },
  {
    name: 'Gboard composes the word, Enter as insertLineBreak',
    steps: [...gboardComposing('Bob'), ...gboardCommit('Bob'), ...gboardKey('insertLineBreak')],
    shows: 'Bob', enter: true, bytes: 'Bob\r',
  },
  {
    name: 'Gboard: Backspace inside the composition shortens it',
    steps: [...gboardComposing('Alicf'), ['keydown', ...unidentified], ['compositionupdate', 'Alic'],
      ['edit', 'insertCompositionText', 'Alic'], ['keyup', ...unidentified],
      ['keydown', ...unidentified], ['compositionupdate', 'Alice'], ['edit', 'insertCompositionText', 'Alice'],
      ['keyup', ...unidentified], ...gboardCommit('Alice')],
    shows: 'Alice', bytes: 'Alicf\x7fe',
  },
  {
    name: 'Gboard: Backspace after the word and its space are committed',
    steps: [...gboardComposing('Ann'), ...gboardCommit('Ann'), ...gboardKey('insertText', ' '),
      ...gboardKey('deleteContentBackward'), ...gboardKey('deleteContentBackward')],
    shows: 'An', bytes: 'Ann \x7f\x7f',
  },
  {
    name: 'Gboard: autocorrect rewrites the composition at the space',
    steps: [...gboardComposing('Teh'), ['keydown', ...unidentified], ['compositionupdate', 'The'],
      ['edit', 'insertCompositionText', 'The'], ...gboardCommit('The'), ['edit', 'insertText', ' '],
      ['keyup', ...unidentified]],
    shows: 'The ', bytes: 'Teh\x7f\x7fhe ',
  },
  {
    name: 'Gboard: a suggestion replaces the committed word by a delete and an insert',
    steps: [...gboardComposing('Teh'), ...gboardCommit('Teh'), ['edit', 'deleteContentBackward', null],
      ['edit', 'deleteContentBackward', null], ['edit', 'deleteContentBackward', null], ['edit', 'insertText', 'The']],
    shows: 'The', bytes: 'Teh\x7f\x7f\x7fThe',
  },
  {
    name: 'Gboard: Backspace with nothing left in the typing area erases from the name',
    steps: [...gboardComposing('Alice'), ...gboardCommit('Alice'), ...key('ArrowLeft', 37),
      ...gboardKey('deleteContentBackward')],
    shows: 'Ali', bytes: 'Alice\x1b[D\x7f',
  },
  {
    name: 'Gboard: an accented letter from a long press joins the composition',
    steps: [...gboardComposing('Chlo'), ['compositionupdate', 'Chlo\u00e9'], ['edit', 'insertCompositionText', 'Chlo\u00e9'],
      ...gboardCommit('Chlo\u00e9')],
    shows: 'Chlo\u00e9', bytes: 'Chlo\u00e9',
  },
  {
    name: 'Gboard: a second word after a committed one',
    steps: [...gboardComposing('Ann'), ...gboardCommit('Ann'), ...gboardKey('insertText', ' '),
      ...gboardComposing('Lee'), ...gboardCommit('Lee')],
    shows: 'Ann Lee', bytes: 'Ann Lee',
  },
  {
    name: 'a desktop input method builds an accented letter from a dead key',
    steps: [...keysWithText('Chlo'), ['keydown', 'Dead', 222], ['compositionstart'], ['compositionupdate', '\u00b4'],
      ['edit', 'insertCompositionText', '\u00b4'], ['keyup', 'Dead', 222],
      ['keydown', 'e', 229], ['compositionupdate', '\u00e9'], ['edit', 'insertCompositionText', '\u00e9'],
      ['compositionend', '\u00e9'], ['keyup', 'e', 69]],
    shows: 'Chlo\u00e9', bytes: 'Chlo\u00b4\x7f\u00e9',
  },
  {
    name: 'Safari on iOS: keys with their text, Enter',
    steps: [...keysWithText('Bob'), ...key('Enter', 13)],
    shows: 'Bob', enter: true, bytes: 'Bob\r',
  },
  {
    name: 'Safari on iOS: the Backspace key',
    steps: [...keysWithText('Alicx'), ...key('Backspace', 8), ...keysWithText('e')],
    shows: 'Alice', bytes: 'Alicx\x7fe',
  },
  {
    name: 'Safari on iOS: autocorrect replaces the word',
    steps: [...keysWithText('Teh'), ['edit', 'insertReplacementText', 'The', 'Teh'], ...keysWithText(' ')],
    shows: 'The ', bytes: 'Teh\x7f\x7fhe ',
  },
  {
    name: 'Safari on iOS: an accent in marked text, committed as a delete and an insert',
    steps: [...keysWithText('Chlo'), ['compositionstart'], ['compositionupdate', '\u00b4'],
      ['edit', 'insertCompositionText', '\u00b4'], ['compositionupdate', '\u00e9'], ['edit', 'insertCompositionText', '\u00e9'],
      ['edit', 'deleteCompositionText', null], ['edit', 'insertFromComposition', '\u00e9'], ['compositionend', '\u00e9']],
    shows: 'Chlo\u00e9', bytes: 'Chlo\u00b4\x7f\u00e9',
  },
  {
    name: 'Gboard: a word deleted at once (deleteWordBackward)',
    steps: [...gboardComposing('Mary'), ...gboardCommit('Mary'), ...gboardKey('insertText', ' '),
      ...gboardComposing('Jane'), ...gboardCommit('Jane'), ...gboardKey('deleteWordBackward')],
    shows: 'Mary ', bytes: 'Mary Jane\x7f\x7f\x7f\x7f',
  },
  {
    name: 'Gboard: the clipboard\'s text put in from the suggestion strip, with no paste event',
    steps: [['edit', 'insertFromPaste', 'Zo\u00eb']],
    shows: 'Zo\u00eb', bytes: 'Zo\u00eb',
  },
  {
    name: 'an input method\'s composition cancelled (its own Escape)',
    steps: [...keysWithText('Al'), ['compositionstart'], ['compositionupdate', 'i'], ['edit', 'insertCompositionText', 'i'],
      ['compositionupdate', ''], ['edit', 'insertCompositionText', ''], ['compositionend', '']],
    shows: 'Al', bytes: 'Ali\x7f',
  },
  {
    name: 'a keyboard whose composition is the whole name, each update replacing it',
    steps: [['compositionstart'], ['compositionupdate', 'A'], ['edit', 'insertCompositionText', 'A'],
      ['compositionupdate', 'Al'], ['edit', 'insertCompositionText', 'Al'], ['compositionupdate', 'Ali'],
      ['edit', 'insertCompositionText', 'Ali'], ['compositionupdate', 'Alice'], ['edit', 'insertCompositionText', 'Alice'],
      ['compositionupdate', 'Alice Smith'], ['edit', 'insertCompositionText', 'Alice Smith'],
      ['compositionupdate', 'Alice Smyth'], ['edit', 'insertCompositionText', 'Alice Smyth'], ['compositionend', 'Alice Smyth']],
    shows: 'Alice Smyth', bytes: 'Alice Smith\x7f\x7f\x7fyth',
  },
  {
    name: 'a composition ended by the focus leaving, before or after the blur, then typing goes on',
    steps: [...gboardComposing('Al'), ...gboardCommit('Al'), ['blur'], ['focus'],
      ...gboardComposing('i'), ['blur'], ...gboardCommit('i'), ['focus'], ...gboardComposing('ce'), ...gboardCommit('ce')],
    shows: 'Alice', bytes: 'Alice',
  },
  {
    name: 'Safari on iOS: dictation puts in whole words, then corrects one',
    steps: [['edit', 'insertText', 'Mary Jane'], ['edit', 'insertReplacementText', 'Jayne', 'Jane']],
    shows: 'Mary Jayne', bytes: 'Mary Jane\x7f\x7fyne',
  },
  {
    name: 'Safari on iOS: the line before the caret deleted at once (deleteSoftLineBackward)',
    steps: [['edit', 'insertText', 'Mary Jane'], ['edit', 'deleteSoftLineBackward', null], ...keysWithText('Bo')],
    shows: 'Bo', bytes: 'Mary Jane\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7fBo',
  },
  {
    name: 'an emoji picker: text without any key',
    // The grinning face has no code page 437 glyph: one blank.
    steps: [['edit', 'insertText', '\u2665'], ['edit', 'insertText', '\u{1F600}'], ['edit', 'insertText', 'A']],
    shows: '\u2665 A', bytes: '\u2665\u{1F600}A',
  },
];

// The same in the browser's real input paths (DevTools protocol calls).
export const protocolSequences = [
  {
    name: 'text committed at once (Input.insertText)',
    calls: [['Input.insertText', { text: 'Chlo\u00e9' }]],
    shows: 'Chlo\u00e9', bytes: 'Chlo\u00e9',
  },
  {
    name: 'Gboard as Chrome sends it: a 229 keydown, then the text',
    calls: [...'Alice'].flatMap((ch) => [
      ['Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 }],
      ['Input.insertText', { text: ch }],
      ['Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 }]]),
    shows: 'Alice', bytes: 'Alice',
  },
  {
    name: 'an input method composing, then committing',
    calls: [['Input.insertText', { text: 'Chlo' }],
      ['Input.imeSetComposition', { text: '\u00b4', selectionStart: 1, selectionEnd: 1 }],
      ['Input.imeSetComposition', { text: '\u00e9', selectionStart: 1, selectionEnd: 1 }],
      ['Input.insertText', { text: '\u00e9' }]],
    shows: 'Chlo\u00e9', bytes: 'Chlo\u00b4\x7f\u00e9',
  },
  {
    name: 'a long text at once (73 bytes of UTF-8)',
    calls: [['Input.insertText', { text: `${'\u00e9'.repeat(35)}abc` }]],
    shows: `${'\u00e9'.repeat(35)}abc`, bytes: `${'\u00e9'.repeat(35)}abc`,
  },
  {
    // The typing area still holds the "a" when the text comes, or has been
    // emptied since: the program gets the same keys either way.
    name: 'a keyboard key, Backspace, then an input method\'s text',
    calls: [
      ['Input.dispatchKeyEvent', { type: 'keyDown', key: 'a', code: 'KeyA', text: 'a', windowsVirtualKeyCode: 65 }],
      ['Input.dispatchKeyEvent', { type: 'keyUp', key: 'a', code: 'KeyA', windowsVirtualKeyCode: 65 }],
      ['Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 }],
      ['Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 }],
      ['Input.insertText', { text: 'Zo\u00e9' }]],
    shows: 'Zo\u00e9', bytes: 'a\x7fZo\u00e9',
  },
  {
    name: 'an emoji picker (Input.insertText)',
    calls: [['Input.insertText', { text: '\u2665' }], ['Input.insertText', { text: '\u{1F600}' }]],
    shows: '\u2665 ', bytes: '\u2665\u{1F600}',
  },
];
