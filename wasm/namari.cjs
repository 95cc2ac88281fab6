// namari in Node, from CommonJS and, through namari.node.mjs, from ES
// modules: rewrites Japanese text into a northern dialect.  Ready once
// required:
//
//   const { convert } = require('namari');
//   convert('私は学生です。');  // 'おいだば学生だす。'
'use strict';

const { convert, convertBytes, replacements, compileVocabulary, builtinVocabulary, vocabulary } = require('./converter.cjs');

module.exports = { convert, convertBytes, replacements, compileVocabulary, builtinVocabulary, vocabulary };
