INIT of a unit whose AST lists its boot record, a sector of its FAT copy
and its label sector: each lands in its alternate (blocks 1, 2 and 3, seen
with DUMP), while the listed sectors themselves keep the format's fill.
Unit 1, with nothing listed, is checked with mtools.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@args --disk0 disk.img
@stdin



2


BADSECTOR 0 1 7
BADSECTOR 0 1 0
BADSECTOR 0 1 4
INIT ALL
YES
myvol
unit one
DUMP 0 0 1
DUMP 0 0 2
DUMP 0 1 0
EXIT
@# The label's 11 bytes in alternate block 3; the listed label sector (block 24) still holds 0xE5.
@check [ "$(dd if=disk.img bs=512 skip=3 count=1 status=none | od -An -c -N12 | tr -d ' ')" = 'myvol\b' ]
@check [ "$(dd if=disk.img bs=512 skip=24 count=1 status=none | od -An -v -tx1 | tr -s ' \n' '\n\n' | sort -u | tr -d '\n')" = e5 ]
@check mdir -i disk.img@@530944 :: > mdir1.txt && grep -qx ' Volume in drive : is unit one   ' mdir1.txt
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: 
Bad sector at Cyl 0, Head 1, Sector 7: appended to AST

Cmd: 
Bad sector at Cyl 0, Head 1, Sector 0: appended to AST

Cmd: 
Bad sector at Cyl 0, Head 1, Sector 4: appended to AST

Cmd: Are you sure (YES/NO) [NO]: Volume name for logical unit 0  [NO_NAME]: Volume name for logical unit 1  [NO_NAME]: 
Cmd: 0000  00 00 00 51 75 61 72 6e-20 33 31 00 02 01 01 00 |___Quarn 31_____|
0010  02 20 00 fc 03 f8 03 00-11 00 04 00 11 00 00 00 |_ ______________|
0020  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0030  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0040  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0050  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0060  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0070  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0080  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0090  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0100  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0110  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0120  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0130  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0140  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0150  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0160  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0170  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0180  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0190  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 55 aa |______________U_|

Cmd: 0000  f8 ff ff 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0010  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0020  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0030  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0040  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0050  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0060  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0070  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0080  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0090  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0100  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0110  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0120  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0130  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0140  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0150  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0160  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0170  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0180  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0190  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|

Cmd: 0000  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0010  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0020  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0030  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0040  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0050  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0060  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0070  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0080  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0090  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00a0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00b0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00c0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00d0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00e0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
00f0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0100  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0110  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0120  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0130  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0140  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0150  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0160  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0170  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0180  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
0190  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01a0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01b0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01c0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01d0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01e0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|
01f0  e5 e5 e5 e5 e5 e5 e5 e5-e5 e5 e5 e5 e5 e5 e5 e5 |________________|

Cmd: Marking sectors found in AST
@stderr
@status 0
