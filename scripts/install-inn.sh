#!/usr/bin/env bash
# Placeholder until the INN set-up lands: nothing to install yet.
exit 0
