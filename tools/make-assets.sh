#!/usr/bin/env bash
# Draws assets/splash.jpg (800x641 splash background) and splash-en.jpg (the same in English), assets/kv7310.png (64x64 window icon) and the
# desktop icon in the hicolor theme's sizes, assets/icon-<N>.png, from nothing.
# Run: bash tools/make-assets.sh [outdir]   (default outdir: assets/ beside tools/; same fonts give identical files)
# Needs Debian packages imagemagick, fonts-wqy-microhei and fonts-dejavu-core.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/../assets}
mkdir -p "$out"
out=$(cd "$out" && pwd)

CJK=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for f in "$CJK" "$SANS" "$BOLD"; do
    [[ -r $f ]] || { echo "missing font $f (apt-get install fonts-wqy-microhei fonts-dejavu-core)" >&2; exit 1; }
done
if ! convert -version 2>/dev/null | grep -q ImageMagick; then
    echo "convert is not ImageMagick (apt-get install imagemagick)" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export MAGICK_TIME_LIMIT=60

# Polyline points of y = y0 - amp*sin(2*pi*(x-x0)/period) for x in [x0, x1].
wave() { # x0 x1 y0 amp period
    awk -v a="$1" -v b="$2" -v y0="$3" -v amp="$4" -v p="$5" 'BEGIN {
        for (x = a; x <= b; x += 2) printf "%s %d,%.1f ", (x == a ? "M" : "L"), x, y0 - amp * sin(6.283185307 * (x - a) / p) }'
}

# ---------------------------------------------------------------- splash
W=800
H=641

# Background: dark navy to teal, faint engineering grid, soft light behind the module.
convert -size ${W}x${H} xc:'#071427' \
    -sparse-color Barycentric "0,0 #050f22  ${W},0 #0a2b4a  0,${H} #08283a  ${W},${H} #0c5560" \
    \( -size ${W}x${H} xc:none -stroke 'rgba(120,200,220,0.035)' -strokewidth 1 \
       -draw "$(for ((x = 0; x <= W; x += 32)); do printf 'line %d,0 %d,%d ' $x $x $H; done)" \
       -draw "$(for ((y = 0; y <= H; y += 32)); do printf 'line 0,%d %d,%d ' $y $W $y; done)" \) \
    -composite \
    \( -size ${W}x${H} xc:none -fill 'rgba(60,190,200,0.22)' -draw 'circle 640,250 640,420' \
       -blur 0x70 \) -composite \
    "$tmp/bg.png"

# The module: DIN-rail housing, four channel terminals on top, power/bus terminals below, LEDs.
MX=535   # housing left
MY=72    # housing top
MW=200   # housing width
MH=330   # housing height
mx1=$((MX + MW))
my1=$((MY + MH))

screws() { # y, list of x
    local y=$1
    shift
    for x in "$@"; do
        printf "fill '#c9ced4' stroke '#5b636c' stroke-width 1.2 circle %d,%d %d,%d " "$x" "$y" "$x" $((y + 11))
        printf "fill none stroke '#4a525b' stroke-width 2.4 line %d,%d %d,%d " $((x - 7)) $((y - 7)) $((x + 7)) $((y + 7))
    done
}
led() { # x y colour [highlight alpha]
    printf "fill '%s' stroke none circle %d,%d %d,%d " "$3" "$1" "$2" "$1" $(($2 + 5))
    printf "fill 'rgba(255,255,255,%s)' circle" "${4:-0.75}"
    printf " %d,%d %d,%d " $(($1 - 1)) $(($2 - 2)) $(($1 - 1)) $(($2 - 0))
}

ch_x=(565 603 641 679)          # channel terminal centres
ch_led=(0 1 1 0)                # which channels show an active LED

convert -size ${W}x${H} xc:none \
    -fill '#1c2530' -stroke none \
    -draw "roundrectangle $((MX - 4)),$((MY + 6)) $((mx1 + 4)),$((my1 + 4)) 10,10" \
    -fill '#dfe4e8' -draw "roundrectangle $MX,$MY $mx1,$my1 10,10" \
    -fill '#c4cbd1' -draw "rectangle $((mx1 - 18)),$((MY + 8)) $((mx1 - 2)),$((my1 - 8))" \
    -fill '#b8c0c7' -draw "rectangle $MX,$((MY + 86)) $mx1,$((MY + 90))" \
    -fill '#b8c0c7' -draw "rectangle $MX,$((my1 - 76)) $mx1,$((my1 - 72))" \
    -fill '#9aa3ab' -draw "roundrectangle $((MX + 10)),$((MY + 12)) $((mx1 - 26)),$((MY + 76)) 5,5" \
    -fill '#8a939b' -draw "roundrectangle $((MX + 10)),$((my1 - 64)) $((mx1 - 26)),$((my1 - 12)) 5,5" \
    -draw "$(screws $((MY + 44)) "${ch_x[@]}")" \
    -draw "$(screws $((my1 - 38)) "${ch_x[@]}")" \
    -fill '#14202c' -stroke '#0c141c' -strokewidth 1 \
    -draw "roundrectangle $((MX + 12)),$((MY + 100)) $((mx1 - 28)),$((my1 - 86)) 6,6" \
    -fill '#2ab7bd' -stroke none \
    -draw "rectangle $((MX + 12)),$((MY + 100)) $((MX + 16)),$((my1 - 86))" \
    "$tmp/module0.png"

# Panel text and LEDs.
py=$((MY + 100))   # panel top
convert "$tmp/module0.png" \
    -font "$BOLD" -pointsize 19 -fill '#eef6f8' -annotate +$((MX + 28))+$((py + 30)) 'KV7310' \
    -font "$SANS" -pointsize 9 -fill '#7fa6b3' -annotate +$((MX + 29))+$((py + 44)) 'TEMP / ANALOG  4CH' \
    -draw "$(led $((MX + 34)) $((py + 66)) '#3ee27a')" \
    -draw "$(led $((MX + 34)) $((py + 86)) '#3ee27a')" \
    -draw "$(led $((MX + 34)) $((py + 106)) '#ffb020')" \
    -font "$SANS" -pointsize 10 -fill '#c7d8de' \
    -annotate +$((MX + 46))+$((py + 70)) 'PWR' \
    -annotate +$((MX + 46))+$((py + 90)) 'RUN' \
    -annotate +$((MX + 46))+$((py + 110)) 'COM' \
    -draw "$(for i in 0 1 2 3; do
        if ((ch_led[i])); then
            led $((MX + 108)) $((py + 62 + i * 16)) '#3ee27a'
        else
            led $((MX + 108)) $((py + 62 + i * 16)) '#2b3a47' 0.12
        fi
    done)" \
    -annotate +$((MX + 120))+$((py + 66)) 'CH1' \
    -annotate +$((MX + 120))+$((py + 82)) 'CH2' \
    -annotate +$((MX + 120))+$((py + 98)) 'CH3' \
    -annotate +$((MX + 120))+$((py + 114)) 'CH4' \
    -font "$SANS" -pointsize 9 -fill '#303a44' \
    -annotate +$((ch_x[0] - 10))+$((MY + 27)) 'CH1' \
    -annotate +$((ch_x[1] - 10))+$((MY + 27)) 'CH2' \
    -annotate +$((ch_x[2] - 10))+$((MY + 27)) 'CH3' \
    -annotate +$((ch_x[3] - 10))+$((MY + 27)) 'CH4' \
    -fill '#f2f4f5' \
    -annotate +$((ch_x[0] - 10))+$((my1 - 17)) '24V' \
    -annotate +$((ch_x[1] - 7))+$((my1 - 17)) '0V' \
    -annotate +$((ch_x[2] - 4))+$((my1 - 17)) 'A' \
    -annotate +$((ch_x[3] - 4))+$((my1 - 17)) 'B' \
    "$tmp/module1.png"

# LED glow: a blurred copy of the lit LEDs only.
convert -size ${W}x${H} xc:none -stroke none \
    -fill 'rgba(62,226,122,0.9)' \
    -draw "circle $((MX + 34)),$((py + 66)) $((MX + 34)),$((py + 72))" \
    -draw "circle $((MX + 34)),$((py + 86)) $((MX + 34)),$((py + 92))" \
    -draw "circle $((MX + 108)),$((py + 78)) $((MX + 108)),$((py + 84))" \
    -draw "circle $((MX + 108)),$((py + 94)) $((MX + 108)),$((py + 100))" \
    -fill 'rgba(255,176,32,0.9)' \
    -draw "circle $((MX + 34)),$((py + 106)) $((MX + 34)),$((py + 112))" \
    -blur 0x5 "$tmp/glow.png"

# DIN rail behind the module.
RY=$((MY + MH / 2 - 18))
convert -size ${W}x${H} xc:none -stroke none \
    -fill '#7d8790' -draw "rectangle 490,$RY 799,$((RY + 36))" \
    -fill '#aeb6bd' -draw "rectangle 490,$((RY + 4)) 799,$((RY + 32))" \
    -fill '#c9d0d6' -draw "rectangle 490,$((RY + 6)) 799,$((RY + 12))" \
    -fill '#5f6870' \
    -draw "$(for ((x = 500; x < 800; x += 50)); do printf 'roundrectangle %d,%d %d,%d 5,5 ' $x $((RY + 15)) $((x + 26)) $((RY + 24)); done)" \
    -channel A -fx 'u*min(1,max(0,(i-490)/80))' +channel \
    "$tmp/rail.png"

# Sensors: thermometer, thermocouple junction with its small-signal wave, 4-20 mA loop trace.
SY=468   # top of the sensor row
convert -size ${W}x${H} xc:none \
    -stroke 'rgba(120,210,220,0.35)' -strokewidth 1 -draw "line 56,$((SY - 26)) 744,$((SY - 26))" \
    -stroke none -fill 'rgba(255,255,255,0.04)' \
    -draw "roundrectangle 56,$SY 268,$((SY + 120)) 10,10" \
    -draw "roundrectangle 294,$SY 506,$((SY + 120)) 10,10" \
    -draw "roundrectangle 532,$SY 744,$((SY + 120)) 10,10" \
    -stroke 'rgba(120,210,220,0.25)' -fill none \
    -draw "roundrectangle 56,$SY 268,$((SY + 120)) 10,10" \
    -draw "roundrectangle 294,$SY 506,$((SY + 120)) 10,10" \
    -draw "roundrectangle 532,$SY 744,$((SY + 120)) 10,10" \
    "$tmp/cards.png"

# The cards and the title block, in one language: splash FILE FONT RTD THERMOCOUPLE LOOP TITLE.
splash() {
    local file=$1 cap_font=$2 rtd=$3 tc=$4 loop=$5 title=$6
    # Thermometer (card 1).
    tx=96
    convert "$tmp/cards.png" \
        -stroke '#d8e6ea' -strokewidth 2.5 -fill 'rgba(255,255,255,0.06)' \
        -draw "roundrectangle $((tx - 8)),$((SY + 16)) $((tx + 8)),$((SY + 86)) 8,8" \
        -draw "circle $tx,$((SY + 94)) $tx,$((SY + 108))" \
        -stroke none -fill '#ff5a4e' \
        -draw "circle $tx,$((SY + 94)) $tx,$((SY + 104))" \
        -draw "rectangle $((tx - 3)),$((SY + 44)) $((tx + 3)),$((SY + 90))" \
        -stroke '#d8e6ea' -strokewidth 1.5 \
        -draw "$(for ((y = SY + 26; y <= SY + 76; y += 10)); do printf 'line %d,%d %d,%d ' $((tx + 12)) $y $((tx + 19)) $y; done)" \
        -stroke none -font "$SANS" -pointsize 22 -fill '#e8f3f5' -annotate +134+$((SY + 52)) 'Pt100' \
        -font "$cap_font" -pointsize 15 -fill '#8fc3cc' -annotate +134+$((SY + 80)) "$rtd" \
        "$tmp/s1.png"

    # Thermocouple (card 2): two dissimilar wires joined at a hot junction, then its mV wave.
    jx=330
    jy=$((SY + 60))
    convert "$tmp/s1.png" \
        -fill none -strokewidth 3 \
        -stroke '#ff6b5a' -draw "line $((jx + 44)),$((jy - 26)) $jx,$jy" \
        -stroke '#4aa8ff' -draw "line $((jx + 44)),$((jy + 26)) $jx,$jy" \
        -stroke none -fill '#ffd45a' -draw "circle $jx,$jy $((jx + 5)),$jy" \
        -fill 'rgba(255,212,90,0.30)' -draw "circle $jx,$jy $((jx + 11)),$jy" \
        -stroke '#5fe0d8' -strokewidth 2.2 -fill none \
        -draw "stroke-linejoin round stroke-linecap round path '$(wave $((jx + 62)) 486 $((jy - 8)) 14 52)'" \
        -stroke none -font "$SANS" -pointsize 15 -fill '#e8f3f5' -annotate +$((jx + 62))+$((SY + 102)) 'TC  K / J / T' \
        -font "$cap_font" -pointsize 15 -fill '#8fc3cc' -annotate +$((jx + 62))+$((SY + 26)) "$tc" \
        "$tmp/s2.png"

    # 4-20 mA loop trace (card 3).
    gx0=584
    gx1=728
    gy20=$((SY + 44))
    gy4=$((SY + 92))
    trace="$gx0,$gy4 604,$gy4 612,$((SY + 68)) 632,$((SY + 68)) 640,$gy20 664,$gy20 672,$((SY + 80)) 694,$((SY + 80)) 700,$((SY + 58)) $gx1,$((SY + 58))"
    convert "$tmp/s2.png" \
        -stroke 'rgba(200,230,235,0.25)' -strokewidth 1 -fill none \
        -draw "line $gx0,$gy20 $gx1,$gy20" -draw "line $gx0,$gy4 $gx1,$gy4" \
        -stroke '#d8e6ea' -strokewidth 1.5 \
        -draw "line $gx0,$((SY + 36)) $gx0,$((SY + 102))" -draw "line $gx0,$((SY + 102)) $gx1,$((SY + 102))" \
        -stroke '#ffb347' -strokewidth 2.4 -draw "stroke-linejoin round path 'M ${trace// / L }'" \
        -stroke none -font "$SANS" -pointsize 11 -fill '#a9cdd4' \
        -annotate +552+$((gy20 + 4)) '20' -annotate +560+$((gy4 + 4)) '4' \
        -font "$cap_font" -pointsize 15 -fill '#8fc3cc' -annotate +552+$((SY + 26)) "$loop" \
        -font "$SANS" -pointsize 15 -fill '#e8f3f5' -annotate +612+$((SY + 26)) '4–20 mA' \
        "$tmp/sensors.png"

    # Title block.
    convert "$tmp/bg.png" \
        "$tmp/rail.png" -composite \
        \( "$tmp/module1.png" -background black -shadow 70x10+8+10 \) -geometry -12-12 -composite \
        "$tmp/module1.png" -composite \
        "$tmp/glow.png" -compose screen -composite -compose over \
        "$tmp/sensors.png" -composite \
        -font "$SANS" -pointsize 13 -fill '#5fcfd2' -kerning 3 -annotate +58+92 'TEMPERATURE · ANALOG I/O' -kerning 0 \
        -font "$BOLD" -pointsize 100 -fill '#ffffff' -annotate +50+196 'KV7310' \
        -stroke none -fill '#2ec5c9' -draw 'rectangle 58,218 150,223' \
        -fill 'rgba(46,197,201,0.35)' -draw 'rectangle 150,220 470,221' \
        -font "$cap_font" -pointsize 26 -fill '#f2f8fa' -annotate +56+268 "$title" \
        -font "$SANS" -pointsize 19 -fill '#9fd6dc' -annotate +58+310 'Modbus RTU · RS-485' \
        -stroke '#5fcfd2' -strokewidth 1.5 -fill 'rgba(46,197,201,0.12)' -draw 'roundrectangle 58,336 128,366 15,15' \
        -stroke none -font "$BOLD" -pointsize 16 -fill '#dff6f7' -annotate +74+357 'V1.0' \
        -strip -sampling-factor 4:4:4 -quality 90 "$out/$file"
}
splash splash.jpg "$CJK" '热电阻 · RTD' '热电偶' '电流环' '温度模拟量混合变送模块 调试软件'
# The English window's: the same picture, its captions in English.
splash splash-en.jpg "$SANS" 'RTD' 'Thermocouple' 'Loop' 'Configuration Tool'

# ---------------------------------------------------------------- icon
# Drawn at 256 px and reduced, so 64/32/16 px stay clean. Both sizes share the rounded backdrop.
convert -size 256x256 xc:none \
    -sparse-color Barycentric '0,0 #0a2b4a 255,255 #0f6d74' \
    \( -size 256x256 xc:black -fill white -draw 'roundrectangle 4,4 251,251 48,48' \) \
    -alpha off -compose copy_opacity -composite "$tmp/backdrop.png"
convert "$tmp/backdrop.png" \
    -stroke none -fill '#0a1622' -draw 'roundrectangle 30,26 230,236 22,22' \
    -fill '#e6ebef' -draw 'roundrectangle 26,20 226,228 22,22' \
    -fill '#a3acb4' -draw 'rectangle 26,56 226,64' \
    -fill '#4d565f' -draw 'circle 70,38 70,47' -draw 'circle 106,38 106,47' \
    -draw 'circle 142,38 142,47' -draw 'circle 178,38 178,47' \
    -fill '#13202c' -draw 'roundrectangle 40,76 212,186 14,14' \
    -font "$BOLD" -pointsize 112 -fill '#ffffff' -kerning -4 -gravity north -annotate +0+76 'KV' -kerning 0 -gravity northwest \
    -fill '#3ee27a' -draw 'circle 62,207 62,218' \
    -fill '#ffb020' -draw 'circle 96,207 96,218' \
    -fill '#2ec5c9' -draw 'roundrectangle 126,200 210,214 6,6' \
    "$tmp/icon256.png"
# Small sizes keep only the housing and a larger "KV": screws and LEDs would blur into noise.
convert "$tmp/backdrop.png" \
    -stroke none -fill '#e6ebef' -draw 'roundrectangle 18,18 238,238 30,30' \
    -fill '#13202c' -draw 'roundrectangle 36,36 220,220 18,18' \
    -font "$BOLD" -pointsize 116 -fill '#ffffff' -kerning -4 -gravity center -annotate +0+2 'KV' \
    "$tmp/icon256-small.png"

png() { # size output
    local src=$tmp/icon256.png
    (($1 <= 32)) && src=$tmp/icon256-small.png
    convert "$src" -filter Lanczos -resize "$1x$1" -strip \
        -define png:exclude-chunks=date,time -define png:color-type=6 "$2"
}
png 64 "$out/kv7310.png"
# The sizes a desktop asks the hicolor theme for; the build installs each under NxN/apps.
icon_sizes=(16 22 24 32 48 64 128 256)
for n in "${icon_sizes[@]}"; do
    png "$n" "$out/icon-$n.png"
done

ls -l "$out/splash.jpg" "$out/splash-en.jpg" "$out/kv7310.png" "$out"/icon-*.png
