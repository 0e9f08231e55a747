# The two set-up commands: `make demo` (main job) and `make test` (all tests).
JOBS ?= $(shell nproc)

.PHONY: deps demo test test-ci test-asan test-tsan fuzz bench clean

deps:
	./scripts/install-deps.sh

demo: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	./scripts/demo.sh build/ci

test: deps test-ci test-asan test-tsan fuzz

test-ci:
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --preset ci -L x11

test-asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan
	xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --preset asan -L x11

test-tsan:
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS) --target tsan_tests
	ctest --preset tsan

fuzz:
	./scripts/run-fuzzers.sh

bench:
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	./scripts/run-benchmarks.sh build/dev

clean:
	rm -rf build
