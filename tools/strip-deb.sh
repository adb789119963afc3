#!/bin/sh
# The strip the packages are made with: like Debian's dh_strip, also drops the compiler's notes.
exec strip --remove-section=.comment --remove-section=.note "$@"
