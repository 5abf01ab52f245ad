# The two set-up commands: `make run` builds and starts the game, `make test` builds and runs the tests.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PACKAGES := $(shell grep -v '^\#' tools/debian-packages.txt)

.PHONY: run test build deps

run: build
	cd $(BUILD_DIR) && ./solitaire

# The whole suite, then the tests without a display once more under AddressSanitizer.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_DIR)-asan -DCMAKE_BUILD_TYPE=Debug -DQEN_SANITIZE=ON
	cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	cd $(BUILD_DIR)-asan && ctest --output-on-failure -j $(JOBS) -LE window

build: deps
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Installs the Debian packages that are missing (as root), or says which to install.
deps:
	@missing=$$(dpkg-query -W -f='$${db:Status-Status} $${Package}\n' $(PACKAGES) 2>/dev/null \
	    | awk '$$1 == "installed" { print $$2 }' | sort > /tmp/qen-installed.$$$$; \
	    for p in $(PACKAGES); do grep -qx "$$p" /tmp/qen-installed.$$$$ || printf '%s ' "$$p"; done; \
	    rm -f /tmp/qen-installed.$$$$); \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	    else \
	        echo "Missing packages. Install them with:"; \
	        echo "  sudo apt-get install -y $$missing"; \
	        exit 1; \
	    fi; \
	fi
