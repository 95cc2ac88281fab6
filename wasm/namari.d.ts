// namari: rewrites Japanese text into a northern Japanese dialect.

/**
 * Converts a whole text: at each place the longest word of the vocabulary
 * that starts there is replaced; everything else, line ends included, is
 * kept as it is.
 */
export function convert(text: string): string;

/**
 * The same on UTF-8 bytes: lines end at LF or CR LF and keep their line
 * ends; bytes that are not valid UTF-8 are copied as they are.  Returns a
 * new array.
 */
export function convertBytes(bytes: Uint8Array): Uint8Array;

/** A row of the vocabulary: the word looked for and what it becomes. */
export interface VocabularyRow {
  readonly key: string;
  readonly replacement: string;
}

/** The vocabulary the converter uses, in its order. */
export const vocabulary: readonly VocabularyRow[];
