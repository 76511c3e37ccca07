// The schedule the clock shows before anything is stored. It is only ever
// displayed: never stored, never a source of reminders.
export const exampleSchedule = Object.freeze({
  schemaVersion: 1,
  eatingStart: '09:00',
  eatingEnd: '19:00',
  timeZonePolicy: 'follow-device',
  enabled: true,
});
