// The page's `dom` module: the bridge to the back end and the helpers every
// view builds its elements and dialogs with.
export { invokeCommand, listenEvent } from './dom/bridge.js';
export { element, button, field, input, select, paragraph, withId } from './dom/elements.js';
export { createDialog, confirmDialog } from './dom/dialogs.js';
export { formatMinutes } from './dom/format-minutes.js';
export { dateTimeFormat, formatInZone } from './dom/date-format.js';
