"""Benchmarks of zarnex against other Python modelling packages.

Run with `python -m bench` (or `make bench`); see bench/README.md.
"""
