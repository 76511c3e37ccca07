// The two libraries every page schema and engine is built on, configured once.
//
// zod probes `new Function` the first time an object schema is built unless it
// runs jitless; under the page's content security policy that probe is a
// reported violation even though zod catches it. Every schema module imports
// zod through this file, so the switch is set before the first schema exists.
import { z } from 'zod';
// The web view has no native Temporal, and a browser that has one must still
// run the same code. The package's main entry hands out the native Temporal
// where one exists; this entry is always the polyfill's own implementation.
import { Temporal } from 'temporal-polyfill/implementation';

z.config({ jitless: true });

export { z, Temporal };

// The schema builders the page's modules share (the tracker builds its record
// schemas from these too).
export const strictObject = z.strictObject;
export const union = z.union;
export const literal = z.literal;
export const enumeration = z.enum;
export const text = z.string;
export const number = z.number;
export const boolean = z.boolean;
export const nullValue = z.null;
export const array = z.array;
export const uuidText = z.uuid;
/** The pattern of `uuidText`, for a check that runs no schema of its own. */
export const uuidPattern = z.regexes.uuid();
