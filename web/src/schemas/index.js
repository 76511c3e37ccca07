// The page's document schemas and validators, the default preferences, and
// the date-time and schema libraries they are built on, which the page's
// engines share.
export * from './library.js';
export * from './values.js';
export * from './records.js';
export * from './validators.js';
