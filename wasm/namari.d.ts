// namari: rewrites Japanese text into a northern Japanese dialect.

/** What the converting functions take besides the text. */
export interface ConvertOptions {
  /** The vocabulary to convert by: the built-in one when left out. */
  vocabulary?: Vocabulary | null;
}

/**
 * Converts a whole text: at each place the longest word of the vocabulary
 * that starts there is replaced; everything else, line ends included, is
 * kept as it is.
 */
export function convert(text: string, options?: ConvertOptions): string;

/**
 * The same on UTF-8 bytes: lines end at LF or CR LF and keep their line
 * ends; bytes that are not valid UTF-8 are copied as they are.  Returns a
 * new array.
 */
export function convertBytes(bytes: Uint8Array, options?: ConvertOptions): Uint8Array;

/**
 * One replacement made: the input from `start` to `end` became the output
 * from `outStart` to `outEnd`, by entry `entry` of the vocabulary.
 */
export interface Replacement {
  readonly start: number;
  readonly end: number;
  readonly outStart: number;
  readonly outEnd: number;
  readonly entry: number;
}

/**
 * Each replacement that convert (for a string) or convertBytes (for bytes)
 * makes, in order.  Offsets are in UTF-16 code units, as string indexes
 * count, for a string, and in bytes for bytes.
 */
export function replacements(text: string | Uint8Array, options?: ConvertOptions): Replacement[];

/** A row of a vocabulary: the word looked for and what it becomes. */
export interface VocabularyRow {
  readonly key: string;
  readonly replacement: string;
}

/**
 * A vocabulary in the module's memory.  It is freed once nothing refers to
 * it, or at once by free() (also [Symbol.dispose], for `using`); a freed
 * one throws a TypeError when used.
 */
export interface Vocabulary {
  /** The number of entries. */
  readonly size: number;
  /** Entry `index`, in the order of the keys' bytes; undefined past the end. */
  entry(index: number): VocabularyRow | undefined;
  /** Frees the vocabulary now; the built-in one is never freed. */
  free(): void;
}

export interface CompileOptions {
  /** Entries the text's are put over, its own winning where a key is in both. */
  base?: Vocabulary | null;
  /** The text's name in error messages: "vocabulary" unless given. */
  name?: string;
}

/** One error of a vocabulary's text. */
export interface VocabularyProblem {
  /** From 1; 0 when no line is at fault (memory ran out). */
  readonly line: number;
  /** From 1, in characters; 0 when the line as a whole is wrong. */
  readonly column: number;
  readonly reason: string;
}

/** What compileVocabulary throws: the first error's place, and every error. */
export interface VocabularyError extends Error {
  readonly line: number;
  readonly column: number;
  readonly errors: readonly VocabularyProblem[];
}

/**
 * A vocabulary from the text of a vocabulary file, a string or UTF-8
 * bytes: a KEY<TAB>REPLACEMENT entry a line, empty lines and those that
 * begin with '#' skipped.  Throws a VocabularyError (at most 20 errors)
 * when the text breaks a rule.
 */
export function compileVocabulary(text: string | Uint8Array, options?: CompileOptions): Vocabulary;

/** The built-in vocabulary, as an object to convert by or to put words over. */
export const builtinVocabulary: Vocabulary;

/** The built-in vocabulary's rows, in its order. */
export const vocabulary: readonly VocabularyRow[];
