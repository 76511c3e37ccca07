export const greeting = "héllo";
console.log(greeting);
