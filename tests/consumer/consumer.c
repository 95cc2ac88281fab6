/* A C program that uses the installed library: converts each line of
 * standard input, in UTF-8 or, given the argument "sjis", in Shift_JIS;
 * given "text" or "sjis-text", the whole input at once, as namari or
 * namari-sjis would.  Given "version", prints the library's version.  It fails when the library
 * it runs with is not the one its header belongs to. */
#include <namari/namari.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  size_t (*convert)(const char*, size_t, char*) = namari_convert_utf8;
  static char line[4096];
  static char out[NAMARI_MAX_GROWTH * sizeof line];

  if (strcmp(namari_version(), NAMARI_VERSION) != 0) {
    fprintf(stderr, "built with libnamari %s, runs with %s\n", NAMARI_VERSION, namari_version());
    return 1;
  }
  if (argc > 1 && strcmp(argv[1], "version") == 0) {
    printf("%d.%d.%d\n", NAMARI_VERSION_MAJOR, NAMARI_VERSION_MINOR, NAMARI_VERSION_PATCH);
    return 0;
  }
  if (argc > 1 && (strcmp(argv[1], "text") == 0 || strcmp(argv[1], "sjis-text") == 0)) {
    static char text[65536];
    static char converted[NAMARI_FILTER_BOUND(sizeof text)];
    size_t size = fread(text, 1, sizeof text, stdin);
    size_t n = strcmp(argv[1], "text") == 0 ? namari_filter_utf8(text, size, converted)
                                            : namari_filter_sjis(text, size, converted);
    fwrite(converted, 1, n, stdout);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "sjis") == 0) {
    convert = namari_convert_sjis;
  }
  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t n = convert(line, strcspn(line, "\n"), out);
    fwrite(out, 1, n, stdout);
    putchar('\n');
  }
  return 0;
}
