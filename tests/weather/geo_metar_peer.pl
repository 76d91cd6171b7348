#!/usr/bin/perl
# Decodes METARs with Geo::METAR (Debian libgeo-metar-perl), one report per input line, and prints
# per report one line of tab-separated "field=value" pairs in the units the comparison uses:
# degrees, whole knots, degrees Celsius, hectopascals to 0.1, cloud layers as cover and feet,
# phenomena as lower-case words, visibility in metres (empty when the report gives miles).
use strict;
use warnings;
use Geo::METAR;

my %cover = ('Few' => 'FEW', 'Scattered' => 'SCT', 'Broken' => 'BKN', 'Solid Overcast' => 'OVC', 'Overcast' => 'OVC');
$| = 1;
while (my $line = <STDIN>) {
    chomp $line;
    my $m = Geo::METAR->new;
    $m->metar($line);
    my @out;
    my $num = sub { my $v = shift; return (defined $v && $v ne '') ? $v + 0 : ''; };
    push @out, 'wind_dir=' . $num->($m->{WIND_DIR_DEG});
    push @out, 'wind_kt=' . (($num->($m->{WIND_KTS}) eq '') ? '' : sprintf('%.0f', $m->{WIND_KTS}));
    push @out, 'gust_kt=' . (($num->($m->{WIND_GUST_KTS}) eq '') ? '' : sprintf('%.0f', $m->{WIND_GUST_KTS}));
    push @out, 'temp=' . $num->($m->{TEMP_C});
    push @out, 'dew=' . $num->($m->{DEW_C});
    push @out, 'qnh=' . (($num->($m->{ALT_HP}) eq '') ? '' : sprintf('%.1f', $m->{ALT_HP}));
    my @layers;
    for my $sky (@{ $m->{SKY} || [] }) {
        if ($sky =~ /^(Few|Scattered|Broken|Solid Overcast|Overcast)( Cumulonimbus)? at (\d+)ft$/) {
            push @layers, $cover{$1} . $3 . ($2 ? 'CB' : '');
        } else {
            push @layers, lc $sky;
        }
    }
    push @out, 'clouds=' . join(' ', @layers);
    push @out, 'weather=' . join('|', map { lc } @{ $m->{WEATHER} || [] });
    my $vis = $m->{VISIBILITY} // '';
    # An automatic station's "9999NDV" reads "9999 meters non-directional visibility".
    push @out, 'vis_m=' . ($vis =~ /^0*(\d+) meters( non-directional visibility)?$/ ? $1 + 0 : '');
    print join("\t", @out), "\n";
}
