// The build folder the tests run against: NAMARI_WASM_BUILD, which CTest
// sets, or build-wasm at the top of the source tree.
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

export const buildDir = process.env.NAMARI_WASM_BUILD
  ? pathToFileURL(resolve(process.env.NAMARI_WASM_BUILD) + '/')
  : new URL('../../build-wasm/', import.meta.url);
