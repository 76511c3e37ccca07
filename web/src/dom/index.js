// The page's `dom` module: the bridge to the back end and the helpers every
// view builds its elements and dialogs with.
export { invokeCommand, listenEvent } from './bridge.js';
export { element, button, field, input, select, paragraph, withId } from './elements.js';
export { createDialog, confirmDialog, returnFocus } from './dialogs.js';
export { formatMinutes } from './format-minutes.js';
export { dateTimeFormat, formatInZone } from './date-format.js';
