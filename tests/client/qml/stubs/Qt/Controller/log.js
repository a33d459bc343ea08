.pragma library
// The controller stub's record of calls and its scripted returns.
var calls = []
var returns = {}
