#!/usr/bin/perl
# Times whole commands side by side: each round runs every command once, in
# turn, with an input file on standard input and its output to a file;
# prints the median wall time of each over the rounds.  A command reads
# INPUT unless its name is followed by @FILE.
# Usage: time-runs.pl ROUNDS INPUT OUTDIR NAME[@FILE]=COMMAND...
use strict;
use warnings;
use POSIX qw(_exit);
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my ($rounds, $input, $outdir, @named) = @ARGV;
die "usage: time-runs.pl ROUNDS INPUT OUTDIR NAME[\@FILE]=COMMAND...\n" unless @named;
my @commands = map {
    my ($name, $cmd) = split /=/, $_, 2;
    my ($label, $file) = split /@/, $name, 2;
    [$label, [split ' ', $cmd], $file // $input]
} @named;

sub run_once {
    my ($argv, $in, $out) = @_;
    my $start = clock_gettime(CLOCK_MONOTONIC);
    my $pid = fork // die "time-runs: fork: $!\n";
    if ($pid == 0) {
        open(STDIN, '<', $in) && open(STDOUT, '>', $out) && open(STDERR, '>', '/dev/null')
            or _exit(127);
        exec { $argv->[0] } @$argv or _exit(127);
    }
    waitpid($pid, 0);
    die "time-runs: @$argv failed\n" if $? != 0;
    return clock_gettime(CLOCK_MONOTONIC) - $start;
}

my %times;
for (1 .. $rounds) {
    push @{ $times{ $_->[0] } }, run_once($_->[1], $_->[2], "$outdir/$_->[0].out") for @commands;
}
for my $c (@commands) {
    my @t = sort { $a <=> $b } @{ $times{ $c->[0] } };
    printf "%s %.3f\n", $c->[0], 1000 * $t[$#t / 2];
}
