// Runs the Khronos glTF validator on one .glb or .gltf file: prints the issues and exits 1 when
// there is any error, 2 when the file cannot be read. Used by the export tests.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

const file = process.argv[2];
if (!file) {
    console.error('usage: node validate.js FILE');
    process.exit(2);
}

let bytes;
try {
    bytes = new Uint8Array(fs.readFileSync(file));
} catch (error) {
    console.error(`cannot read ${file}: ${error.message}`);
    process.exit(2);
}

validator.validateBytes(bytes, { maxIssues: 100 }).then((report) => {
    const issues = report.issues;
    for (const message of issues.messages) {
        console.log(`${['error', 'warning', 'info', 'hint'][message.severity]} ${message.code} ${message.pointer || ''}: ${message.message}`);
    }
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
    process.exit(issues.numErrors > 0 ? 1 : 0);
}, (error) => {
    console.error(`validation failed: ${error}`);
    process.exit(2);
});
