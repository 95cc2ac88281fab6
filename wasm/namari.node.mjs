// namari imported in Node: the very functions of the CommonJS entry, so
// that an ES module and a CommonJS one in the same program share one
// instance of the converter.
import { createRequire } from 'node:module';

export const { convert, convertBytes, replacements, compileVocabulary, builtinVocabulary, vocabulary } = createRequire(import.meta.url)('./namari.cjs');
