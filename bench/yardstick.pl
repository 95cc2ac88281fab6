#!/usr/bin/perl
# The yardstick: the same job done the straightforward way, with one regex
# alternation of every key, longest first.  Reads the vocabulary from
# libnamari/sjis_vocabulary.h.  Usage: perl bench/yardstick.pl < in > out
use strict;
use warnings;
use File::Basename qw(dirname);

my $table = dirname(__FILE__) . '/../libnamari/sjis_vocabulary.h';
open(my $fh, '<', $table) or die "yardstick: $table: $!\n";
my %replacement;
while (<$fh>) {
    next unless /^\s*\{"((?:\\x[0-9A-F]{2})+)",\s*"((?:\\x[0-9A-F]{2})*)"\}/;
    my ($key, $rep) = map { my $s = $_; $s =~ s/\\x([0-9A-F]{2})/chr hex $1/ge; $s } $1, $2;
    $replacement{$key} = $rep;
}
close $fh;

my $char = qr/[\x80-\x9F\xE0-\xFF][\x00-\xFF]|[\x00-\xFF]/s;
my @keys = sort { length $b <=> length $a } keys %replacement;
my %prefix;    # proper prefixes of keys, cut at character boundaries
for my $key (@keys) {
    $prefix{substr $key, 0, $_} = 1 for grep { $_ % 2 == 0 } 1 .. length($key) - 1;
}
my $keys = join '|', map { quotemeta } @keys;
my $prefixes = join '|', map { quotemeta } sort { length $b <=> length $a } keys %prefix;

binmode STDIN;
binmode STDOUT;
local $/;
my $text = <STDIN> // '';
$text =~ s/\x1A.*//s;
$text =~ tr/\r//d;
my @lines = split /\n/, $text, -1;
pop @lines if @lines && $lines[-1] eq '';
for my $line (@lines) {
    $line =~ s/\G(?:($keys)|((?:$prefixes)\z)|($char))/defined $1 ? $replacement{$1} : defined $2 ? $2 : $3/ge;
    print $line, "\r\n";
}
