#!/usr/bin/perl
# Times whole commands side by side: each round runs every command once, in
# turn, with an input file on standard input (read through just before,
# so that it is in memory) and its output to a file;
# prints, for each, the median over the rounds of its wall time and of the
# CPU time it used (user and system; on a shared machine the wall time also
# holds the time other processes had the processor).  A command reads INPUT
# unless its name is followed by @FILE.
# Usage: time-runs.pl ROUNDS INPUT OUTDIR NAME[@FILE]=COMMAND...
# Prints: NAME WALL_MS CPU_MS, a line for each command.
use strict;
use warnings;
use Config;
use POSIX qw(_exit);
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my ($rounds, $input, $outdir, @named) = @ARGV;
die "usage: time-runs.pl ROUNDS INPUT OUTDIR NAME[\@FILE]=COMMAND...\n" unless @named;
my @commands = map {
    my ($name, $cmd) = split /=/, $_, 2;
    my ($label, $file) = split /@/, $name, 2;
    [$label, [split ' ', $cmd], $file // $input]
} @named;

# Waits for a child; returns its CPU seconds.  wait4 (a system call that
# Perl has no word for) gives them to the microsecond on x86-64 Linux;
# elsewhere times() does, to the clock tick.
sub reap {
    my ($pid) = @_;
    if ($^O eq 'linux' && $Config{archname} =~ /^x86_64/) {
        my $status = pack 'i', 0;
        my $usage = "\0" x 144;    # struct rusage
        syscall(61, $pid, $status, 0, $usage) == $pid or die "time-runs: wait4: $!\n";
        $? = unpack 'i', $status;
        my ($user_s, $user_us, $system_s, $system_us) = unpack 'q4', $usage;
        return $user_s + $system_s + ($user_us + $system_us) / 1e6;
    }
    my (undef, undef, $user, $system) = times;
    waitpid($pid, 0);
    my (undef, undef, $user_after, $system_after) = times;
    return $user_after + $system_after - $user - $system;
}

# Reads a file through, so that a run finds it in memory: this machine's
# page cache gives up pages of a file in use (a tenth of a 14 MB text, seen
# after a run of bench/run), and what a run then reads from the disk is the
# disk's time, not the command's.
sub warm {
    my ($path) = @_;
    open(my $f, '<:raw', $path) or die "time-runs: $path: $!\n";
    my $buf;
    1 while read($f, $buf, 1 << 20);
    close $f;
}

sub run_once {
    my ($argv, $in, $out) = @_;
    warm($in);
    my $start = clock_gettime(CLOCK_MONOTONIC);
    my $pid = fork // die "time-runs: fork: $!\n";
    if ($pid == 0) {
        open(STDIN, '<', $in) && open(STDOUT, '>', $out) && open(STDERR, '>', '/dev/null')
            or _exit(127);
        exec { $argv->[0] } @$argv or _exit(127);
    }
    my $cpu = reap($pid);
    die "time-runs: @$argv failed\n" if $? != 0;
    return (clock_gettime(CLOCK_MONOTONIC) - $start, $cpu);
}

my (%wall, %cpu);
for (1 .. $rounds) {
    for my $c (@commands) {
        my ($wall, $cpu) = run_once($c->[1], $c->[2], "$outdir/$c->[0].out");
        push @{ $wall{ $c->[0] } }, $wall;
        push @{ $cpu{ $c->[0] } }, $cpu;
    }
}
sub median { my @t = sort { $a <=> $b } @_; return $t[$#t / 2] }
for my $c (@commands) {
    printf "%s %.3f %.3f\n", $c->[0], 1000 * median(@{ $wall{ $c->[0] } }),
        1000 * median(@{ $cpu{ $c->[0] } });
}
