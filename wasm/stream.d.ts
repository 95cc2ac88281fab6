// namari/stream: conversion of a byte stream in Node.

import type { Transform } from 'node:stream';
import type { Vocabulary } from './namari.js';

/**
 * A Transform stream that converts UTF-8 bytes of any size as namari does:
 * line by line, each line end kept as it is (LF, or CR LF), a last line
 * without one left without one, bytes that are not valid UTF-8 copied.  Its
 * memory does not grow with the text or with the length of a line.  With
 * `options.vocabulary` (from compileVocabulary), it converts by that
 * vocabulary instead of the built-in one.
 */
export function createConverter(options?: { vocabulary?: Vocabulary | null }): Transform;
