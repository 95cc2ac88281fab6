// The Node stream imported from an ES module: stream.cjs's own.
import { createRequire } from 'node:module';

export const { createConverter } = createRequire(import.meta.url)('./stream.cjs');
