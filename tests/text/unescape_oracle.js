// Evaluates the unescape script for a batch of literal bodies.
//
//   node unescape_oracle.js INPUT OUTPUT
//
// INPUT is a JSON array of strings, each the body of
//   function xx(){var x='<body>';return unescape(x);}
// OUTPUT gets one line per body: "!" when the script does not compile, else
// "=" followed by the UTF-16 code units of xx() in hex, each after a space.
'use strict';

const fs = require('fs');
const vm = require('vm');

const [inputPath, outputPath] = process.argv.slice(2);
const bodies = JSON.parse(fs.readFileSync(inputPath, 'utf8'));
const context = vm.createContext({});

const lines = bodies.map((body) => {
  let script;
  try {
    script = new vm.Script("function xx(){var x='" + body + "';return unescape(x);}");
  } catch (error) {
    if (error.name === 'SyntaxError') {
      return '!';
    }
    throw error;
  }
  script.runInContext(context);
  const value = context.xx();
  let line = '=';
  for (let i = 0; i < value.length; ++i) {
    line += ' ' + value.charCodeAt(i).toString(16);
  }
  return line;
});

fs.writeFileSync(outputPath, lines.join('\n') + '\n');
