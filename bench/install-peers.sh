#!/bin/sh
# Peers of the transfer benchmarks (run by hand, never by the build or CI): the FTP server they
# run on loopback and the two command-line clients they are measured against.
set -e
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proftpd-basic lftp curl
