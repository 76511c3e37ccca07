// Builders for the detached elements every view is made of. Texts always go
// in as text content, so no caller can inject markup.

/**
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {string} [className]
 * @param {string} [text]
 * @returns {HTMLElementTagNameMap[K]}
 */
export function element(tag, className = '', text = '') {
  const node = document.createElement(tag);
  if (className !== '') node.className = className;
  if (text !== '') node.textContent = text;
  return node;
}

/**
 * @param {string} label
 * @param {((event: MouseEvent) => void) | null} onClick null when a form's submit does the work
 * @param {string} [className]
 * @returns {HTMLButtonElement}
 */
export function button(label, onClick, className = 'button') {
  const node = element('button', className, label);
  node.type = 'button';
  if (onClick) node.addEventListener('click', onClick);
  return node;
}

/**
 * A labelled control: the label text, the control, then an optional hint.
 * @param {string} label
 * @param {HTMLElement} control
 * @param {string} [hint]
 * @returns {HTMLLabelElement}
 */
export function field(label, control, hint = '') {
  const node = element('label', 'field');
  node.append(element('span', 'field-label', label), control);
  if (hint !== '') node.append(element('small', 'muted', hint));
  return node;
}

/**
 * @param {string} type
 * @param {string} [value]
 * @returns {HTMLInputElement}
 */
export function input(type, value = '') {
  const node = element('input');
  node.type = type;
  node.value = value;
  return node;
}

/**
 * @param {Array<[string, string]>} options value and label pairs, in display order
 * @param {string} value the value selected
 * @returns {HTMLSelectElement}
 */
export function select(options, value) {
  const node = element('select');
  for (const [optionValue, label] of options) {
    const option = element('option', '', label);
    option.value = optionValue;
    node.append(option);
  }
  node.value = value;
  return node;
}

/**
 * @param {string} text
 * @param {string} [className]
 * @returns {HTMLParagraphElement}
 */
export function paragraph(text, className = 'muted') {
  return element('p', className, text);
}

/**
 * Gives a control an id, so the shell can put the focus back on it after it
 * rebuilds the view.
 * @template {HTMLElement} T
 * @param {T} node
 * @param {string} id
 * @returns {T}
 */
export function withId(node, id) {
  node.id = id;
  return node;
}
