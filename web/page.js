// The page: converts #input into #output on every change, copies the
// result, and lists the vocabulary the converter uses.
const input = document.getElementById('input');
const output = document.getElementById('output');
const status = document.getElementById('status');

let namari;
try {
  namari = await import('./namari.mjs');
} catch (error) {
  status.textContent = `Could not load the converter: ${error.message}`;
  throw error;
}
const { convert, vocabulary } = namari;

function update() {
  output.value = convert(input.value);
}

async function copy() {
  try {
    await navigator.clipboard.writeText(output.value);
  } catch {
    // No clipboard access (an insecure origin, or denied): copy the
    // selection the old way.
    output.select();
    if (!document.execCommand('copy')) {
      status.textContent = 'Could not copy: select the text and copy it by hand.';
      return;
    }
  }
  status.textContent = 'Copied.';
}

function showVocabulary() {
  const body = document.querySelector('#vocabulary tbody');
  for (const { key, replacement } of vocabulary) {
    const row = body.insertRow();
    row.insertCell().textContent = key;
    row.insertCell().textContent = replacement;
  }
}

input.addEventListener('input', () => {
  update();
  status.textContent = '';
});
document.getElementById('copy').addEventListener('click', copy);
showVocabulary();
update();
status.textContent = '';
